#include "core/decode/slot.h"
#include "core/decode/slotcapture.h"
#include "core/decode/decodelines.h"
#include "core/engine/receiverchannel.h"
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

// Gives the distance in milliseconds between a slot's real first sample and its nominal start.
// Audio whose start can't be read yields 1e9, which fails each tolerance check instead of passing
// as zero.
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
    explicit FedCapture(double rate, bool reportRate = true, Mode mode = Mode::Ft8)
        : clock(startMs)
        , receiver(rate, startMs)
        , capture(mode)
    {
        capture.setFolder(folder.path());
        QObject::connect(&capture, &SlotCapture::slotCut,
                         [this](qint64 start, const QByteArray &audio) { slots.append({start, audio}); });
        if (reportRate)
            capture.takeReceiverMessage({{QStringLiteral("sample_rate"), QString::number(rate, 'f', 6)}});
    }

    // Feeds frames until the given number of slots has been cut.
    void runUntil(int slotCount)
    {
        while (slots.size() < slotCount) {
            const QVector<qint16> frame = receiver.nextFrame();
            clock.set(receiver.arrivalMs());
            if (!capture.armed())
                QVERIFY(capture.arm());
            log += capture.feedFrame(clock.nowMs(), frame);
        }
    }

    static constexpr qint64 startMs = 1735732807300; // 2025-01-01 12:00:07.300 UTC
    QTemporaryDir folder;
    ManualClock clock;
    MarkedReceiver receiver;
    SlotCapture capture;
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
        // Taking off 7300 ms gives 12:00:00, so the first full quarter minute is 12:00:15.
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
        // At 1.2 ms a slot the thirtieth start would be about 35 ms off if nothing were corrected,
        // well beyond the 16 ms allowed below.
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
        fed.capture.addSlotDts(decodedSlot, QVector<double>(10, 0.5));
        fed.runUntil(4);
        QCOMPARE(fed.capture.timing().delay.correctionMs(), 500);
        QCOMPARE(fed.log.size(), 2);
        QCOMPARE(fed.log[0], QStringLiteral("Receiver delay correction 0.50 s (was 0.00 s): median DT 0.50 s of 10 decodes."));
        QVERIFY2(fed.log[1].startsWith(QStringLiteral("Slot %1 realigned to its quarter minute: 6000 samples dropped")
                                           .arg(slotLabel(fed.slots[3].startMs))),
                 qPrintable(fed.log[1]));
        QVERIFY(std::abs(startError(fed.slots[2])) < 1.0);
        QVERIFY2(std::abs(startError(fed.slots[3]) - 500) < 1.0, qPrintable(QString::number(startError(fed.slots[3]))));

        fed.capture.setDelayCorrection(false);
        fed.runUntil(6);
        QCOMPARE(fed.capture.timing().delay.correctionMs(), 0);
        QCOMPARE(fed.log[2], QStringLiteral("Receiver delay correction 0.00 s (was 0.50 s): switched off."));
        QVERIFY2(fed.log[3].contains(QRegularExpression(QStringLiteral(" 600[01]|5999 samples repeated"))),
                 qPrintable(fed.log[3]));
        QVERIFY(std::abs(startError(fed.slots[5])) < 1.0);
        QVERIFY(fed.slots[4].audio.endsWith(fed.slots[5].audio.left(2 * 5999)));
    }

    // A slot's decodes, as its channel takes them, teach the channel's
    // capture the delay; lines that are no decode teach nothing.
    void decodesTeachTheDelay()
    {
        ReceiverChannel channel{ChannelConfig(), ChannelServices()};
        const QStringList lines = {QStringLiteral("120015 -5  1.4 1200 ~  CQ K1ABC FN42"),
                                   QStringLiteral("120015 -9  1.6 1710 ~  W1AW K1ABC -12"),
                                   QStringLiteral("decoder note ~")};
        channel.deliverSlot(15000, mergeSlotDecodes(parseDecodeLines(lines)));
        QCOMPARE(channel.slotTiming().delay.decodeCount(), 2);
        QCOMPARE(channel.slotTiming().delay.medianDt(), 1.5);
    }

    // In FT4 the slots are 7.5 s long and start on multiples of 7.5 s: every
    // other one on a quarter minute, where the receiver's mark is, and the
    // one between halfway to the next mark.
    void ft4SlotsOnTheirGrid()
    {
        FedCapture fed(11999.028, true, Mode::Ft4);
        fed.runUntil(6);
        QCOMPARE(fed.slots[0].startMs, FedCapture::startMs - 7300 + 15000);
        for (int i = 0; i < fed.slots.size(); ++i) {
            const CutSlot &slot = fed.slots[i];
            QCOMPARE(slot.startMs, fed.slots[0].startMs + i * 7500);
            QCOMPARE(slot.audio.size(), 2 * Modes::slotSampleCount(Mode::Ft4));
            QCOMPARE(slot.audio.size(), Slot::byteCount / 2);
            if (i % 2 == 0) {
                QVERIFY2(std::abs(startError(slot)) < 1.0, qPrintable(QString::number(startError(slot))));
            } else {
                // No mark of its own: the next slot's comes 7.5 s after its start.
                double error = 0;
                QVERIFY(!slotStartErrorMs(slot.audio, &error));
                if (i + 1 < fed.slots.size()) {
                    QVERIFY(slotStartErrorMs(slot.audio + fed.slots[i + 1].audio, &error));
                    QVERIFY2(std::abs(std::abs(error) - 7500) < 1.0, qPrintable(QString::number(error)));
                }
            }
        }
        QVERIFY(fed.log.isEmpty());
    }

    void resetForgetsTheReceiver()
    {
        FedCapture fed(20251.094);
        fed.capture.addSlotDts(0, QVector<double>(10, 1.0));
        fed.runUntil(1);
        QCOMPARE(fed.capture.timing().delay.correctionMs(), 1000);
        fed.capture.reset();
        QCOMPARE(fed.capture.timing().rate().samplesPerSecond(), 12000.0);
        QCOMPARE(fed.capture.timing().delay.correctionMs(), 0);
        QCOMPARE(fed.capture.timing().nextIndex(), qint64(0));
    }
};

FARLISTEN_CORE_TEST_MAIN(SlotFeedTest)
#include "tst_slotfeed.moc"
