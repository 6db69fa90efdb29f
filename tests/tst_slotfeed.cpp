#include "core/decode/capture.h"
#include "core/decode/slot.h"
#include "support/manualclock.h"
#include "support/markedaudio.h"
#include "support/testenv.h"

#include <QTemporaryDir>

namespace {

struct CutSlot
{
    qint64 startMs;
    QByteArray audio;
};

double startError(const CutSlot &slot)
{
    double error = 0;
    if (!slotStartErrorMs(slot.audio, &error))
        return 1e9;
    return error;
}

// A capture fed by a marked receiver whose first sample is taken at
// 12:00:07.300 UTC, keeping the slots it cuts.
class FedCapture
{
public:
    explicit FedCapture(double rate, bool reportRate = true)
        : clock(startMs)
        , receiver(rate, startMs)
    {
        capture.captureDir = folder.path();
        capture.decodeCutSlots = false;
        QObject::connect(&capture, &KiwiAudioCapture::slotCut,
                         [this](qint64 start, const QByteArray &audio) { slots.append({start, audio}); });
        if (reportRate)
            capture.slotTiming.takeMessage({{QStringLiteral("sample_rate"), QString::number(rate, 'f', 6)}});
    }

    // Feeds frames until the given number of slots has been cut.
    void runUntil(int slotCount)
    {
        while (slots.size() < slotCount) {
            const QVector<qint16> frame = receiver.nextFrame();
            clock.set(receiver.arrivalMs());
            if (!capture.armed)
                QVERIFY(capture.arm());
            log += capture.feedFrame(clock.nowMs(), frame);
        }
    }

    static constexpr qint64 startMs = 1735732807300; // 2025-01-01 12:00:07.300 UTC
    QTemporaryDir folder;
    ManualClock clock;
    MarkedReceiver receiver;
    KiwiAudioCapture capture;
    QList<CutSlot> slots;
    QStringList log;
};

} // namespace

class SlotFeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first slot begins with the sample of its quarter minute, not with
    // the first frame that arrives after it (which was taken 170 ms before).
    void firstSlotBeginsOnItsQuarterMinute_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("nominal") << 12000.0;
        QTest::newRow("current firmware") << 11999.028;
        QTest::newRow("wide") << 20251.094;
    }

    void firstSlotBeginsOnItsQuarterMinute()
    {
        QFETCH(double, rate);
        FedCapture fed(rate);
        fed.runUntil(3);
        QCOMPARE(fed.slots[0].startMs, FedCapture::startMs - 7300 + 15000);
        for (const CutSlot &slot : fed.slots) {
            QCOMPARE(slot.audio.size(), Slot::byteCount);
            QVERIFY2(std::abs(startError(slot)) < 1.0, qPrintable(QString::number(startError(slot))));
        }
        QCOMPARE(fed.slots[2].startMs - fed.slots[1].startMs, Slot::lengthMs);
        QVERIFY(fed.log.isEmpty());
    }

    // Before the receiver reports its rate, 12000 is assumed, and the
    // boundaries catch the drift (1.2 ms a slot) soon after it passes 10 ms.
    void unreportedRateIsCaughtAtBoundaries()
    {
        FedCapture fed(11999.028, false);
        fed.runUntil(30);
        for (const CutSlot &slot : fed.slots)
            QVERIFY2(std::abs(startError(slot)) < 16.0, qPrintable(QString::number(startError(slot))));
        QVERIFY(!fed.log.isEmpty());
        QVERIFY2(fed.log.first().startsWith(QStringLiteral("Slot ")) && fed.log.first().contains(QStringLiteral("repeated")),
                 qPrintable(fed.log.first()));
    }

    // Ten decodes 0.5 s late move the next slot start by 0.5 s; switching
    // the correction off brings it back, repeating the half second.
    void delayCorrectionMovesTheSlots()
    {
        FedCapture fed(12001.188);
        fed.runUntil(2);
        const qint64 decodedSlot = fed.slots[1].startMs;
        fed.capture.slotTiming.delay.addDecodes(decodedSlot, QVector<double>(10, 0.5));
        fed.runUntil(4);
        QCOMPARE(fed.capture.slotTiming.delay.correctionMs(), 500);
        QCOMPARE(fed.log.size(), 2);
        QCOMPARE(fed.log[0], QStringLiteral("Receiver delay correction 0.50 s (was 0.00 s): median DT 0.50 s of 10 decodes."));
        QVERIFY2(fed.log[1].startsWith(QStringLiteral("Slot %1 realigned to its quarter minute: 6000 samples dropped")
                                           .arg(slotLabel(fed.slots[3].startMs))),
                 qPrintable(fed.log[1]));
        QVERIFY(std::abs(startError(fed.slots[2])) < 1.0);
        QVERIFY2(std::abs(startError(fed.slots[3]) - 500) < 1.0, qPrintable(QString::number(startError(fed.slots[3]))));

        fed.capture.slotTiming.delay.setEnabled(false);
        fed.runUntil(6);
        QCOMPARE(fed.capture.slotTiming.delay.correctionMs(), 0);
        QCOMPARE(fed.log[2], QStringLiteral("Receiver delay correction 0.00 s (was 0.50 s): switched off."));
        QVERIFY2(fed.log[3].contains(QRegularExpression(QStringLiteral(" 600[01]|5999 samples repeated"))),
                 qPrintable(fed.log[3]));
        QVERIFY(std::abs(startError(fed.slots[5])) < 1.0);
        QVERIFY(fed.slots[4].audio.endsWith(fed.slots[5].audio.left(2 * 5999)));
    }

    void decodesTeachTheDelay()
    {
        KiwiAudioCapture capture;
        capture.slotOrder = {15000};
        capture.pendingSlots.insert(15000, PendingSlot());
        const QStringList lines = {QStringLiteral("120015 -5  1.4 1200 ~  CQ K1ABC FN42"),
                                   QStringLiteral("120015 -9  1.6 1710 ~  W1AW K1ABC -12"),
                                   QStringLiteral("decoder note ~")};
        for (int slice = 0; slice < Slot::sliceCount; ++slice)
            KiwiAudioCapture::sliceFinished(&capture, 15000, slice == 1 ? lines : QStringList());
        QCOMPARE(capture.slotTiming.delay.decodeCount(), 2);
        QCOMPARE(capture.slotTiming.delay.medianDt(), 1.5);
    }

    void resetForgetsTheReceiver()
    {
        FedCapture fed(20251.094);
        fed.capture.slotTiming.delay.addDecodes(0, QVector<double>(10, 1.0));
        fed.runUntil(1);
        QCOMPARE(fed.capture.slotTiming.delay.correctionMs(), 1000);
        fed.capture.resetCapture();
        QCOMPARE(fed.capture.slotTiming.rate().samplesPerSecond(), 12000.0);
        QCOMPARE(fed.capture.slotTiming.delay.correctionMs(), 0);
        QCOMPARE(fed.capture.slotTiming.nextIndex(), qint64(0));
    }
};

FARLISTEN_CORE_TEST_MAIN(SlotFeedTest)
#include "tst_slotfeed.moc"
