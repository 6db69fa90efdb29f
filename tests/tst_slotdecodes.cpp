#include "core/decode/slotdecodes.h"
#include "support/jt9lines.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

constexpr qint64 slot = 1767225600000;

QList<Ft8Decode> records(const QStringList &messages, int df = 1000)
{
    QStringList lines;
    for (const QString &message : messages)
        lines << jt9Line(-10, QStringLiteral("0.2"), df += 100, message);
    return parseDecodeLines(lines);
}

QStringList messagesOf(const QList<Ft8Decode> &decodes)
{
    QStringList messages;
    for (const Ft8Decode &decode : decodes)
        messages << decode.message;
    return messages;
}

// One pass's four slices, the first with the records and the rest empty.
QList<FinishedPass> finishPass(SlotDecodes &decodes, qint64 start, bool early, const QStringList &messages,
                               QStringList *fresh = nullptr)
{
    QList<FinishedPass> finished;
    for (int slice = 0; slice < SlotDecodes::sliceCount; ++slice) {
        const SlotDecodes::SliceResult result =
            decodes.addSlice(start, early, slice == 0 ? records(messages) : QList<Ft8Decode>());
        if (fresh)
            *fresh += messagesOf(result.fresh);
        finished += result.finished;
    }
    return finished;
}

} // namespace

class SlotDecodesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The early pass of a slot ends before its whole slot has been cut;
    // the whole pass then brings only what the early one did not.
    void wholePassAfterEarlyBringsOnlyNewMessages()
    {
        SlotDecodes decodes;
        decodes.expect(slot, true);
        const QList<FinishedPass> early = finishPass(decodes, slot, true, {"CQ K1ABC FN42", "W9XYZ G4ABC IO91"});
        QCOMPARE(early.size(), 1);
        QVERIFY(early.first().early);
        QCOMPARE(messagesOf(early.first().decodes), (QStringList{"CQ K1ABC FN42", "W9XYZ G4ABC IO91"}));
        QVERIFY(!decodes.decoding());

        decodes.expect(slot, false);
        QStringList fresh;
        const QList<FinishedPass> whole =
            finishPass(decodes, slot, false, {"CQ K1ABC FN42", "W9XYZ  g4abc IO91", "CQ DX JA1XYZ PM95"}, &fresh);
        QCOMPARE(fresh, QStringList{"CQ DX JA1XYZ PM95"});
        QCOMPARE(whole.size(), 1);
        QCOMPARE(messagesOf(whole.first().decodes), QStringList{"CQ DX JA1XYZ PM95"});
        // The delay correction learns from everything the whole pass found.
        QCOMPARE(whole.first().found.size(), 3);
    }

    // Once the whole pass is done, the slot's messages are forgotten: the
    // next slot may carry the same message again.
    void nextSlotStartsAfresh()
    {
        SlotDecodes decodes;
        decodes.expect(slot, true);
        finishPass(decodes, slot, true, {"CQ K1ABC FN42"});
        decodes.expect(slot, false);
        finishPass(decodes, slot, false, {"CQ K1ABC FN42"});
        decodes.expect(slot + 15000, false);
        const QList<FinishedPass> next = finishPass(decodes, slot + 15000, false, {"CQ K1ABC FN42"});
        QCOMPARE(messagesOf(next.first().decodes), QStringList{"CQ K1ABC FN42"});
    }

    // Passes go out in the order they were handed in: a later slot that
    // finishes first waits for the one before.
    void passesGoOutInOrder()
    {
        SlotDecodes decodes;
        decodes.expect(slot, false);
        decodes.expect(slot + 15000, false);
        QVERIFY(finishPass(decodes, slot + 15000, false, {"CQ W9XYZ EN37"}).isEmpty());
        const QList<FinishedPass> both = finishPass(decodes, slot, false, {"CQ K1ABC FN42"});
        QCOMPARE(both.size(), 2);
        QCOMPARE(both.at(0).slotStartMs, slot);
        QCOMPARE(both.at(1).slotStartMs, slot + 15000);
    }

    // A pass the decoder gave up on lets the ones behind it go, and a
    // dropped whole pass forgets its early pass's messages.
    void droppedPassReleasesTheRest()
    {
        SlotDecodes decodes;
        decodes.expect(slot, true);
        finishPass(decodes, slot, true, {"CQ K1ABC FN42"});
        decodes.expect(slot, false);
        decodes.expect(slot + 15000, false);
        QVERIFY(finishPass(decodes, slot + 15000, false, {"CQ W9XYZ EN37"}).isEmpty());
        const QList<FinishedPass> released = decodes.drop(slot, false);
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.first().slotStartMs, slot + 15000);
        QVERIFY(!decodes.decoding());
        // Slices of a dropped pass are ignored.
        QVERIFY(decodes.addSlice(slot, false, records({"CQ K1ABC FN42"})).fresh.isEmpty());
    }
};

FARLISTEN_CORE_TEST_MAIN(SlotDecodesTest)
#include "tst_slotdecodes.moc"
