#include "core/decode/delaycorrection.h"
#include "core/decode/slotalignment.h"
#include "support/testenv.h"

#include <QRandomGenerator>
#include <cmath>

class SlotTimingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleAt()
    {
        // There are 12 samples to a millisecond, so 15000 ms after the origin is sample 180000.
        // The next two lines pin rounding to the nearest sample: 0.04 ms is 0.48 samples and gives
        // 0, while 0.05 ms is 0.6 samples and gives 1.
        QCOMPARE(SlotAlignment::sampleAt(1000.0, 16000), qint64(180000));
        QCOMPARE(SlotAlignment::sampleAt(999.96, 1000), qint64(0));
        QCOMPARE(SlotAlignment::sampleAt(999.95, 1000), qint64(1));
        // And back: when the sample of an index was taken.
        QCOMPARE(SlotAlignment::timeOf(1000.0, 180000), 16000.0);
        QCOMPARE(SlotAlignment::timeOf(-500.0, -6), -500.5);
    }

    void boundary_data()
    {
        QTest::addColumn<double>("originMs");
        QTest::addColumn<qint64>("nextSample");
        QTest::addColumn<qint64>("slotStartMs");
        QTest::addColumn<qint64>("drop");
        QTest::addColumn<qint64>("repeat");
        QTest::addColumn<double>("offsetMs");

        // The stream's sample 0 was taken at 0 ms; the last slot started at
        // 15 000 ms, so the next one belongs at sample 360 000.
        QTest::newRow("on time") << 0.0 << qint64(360000) << qint64(30000) << qint64(0) << qint64(0) << 0.0;
        // 120 samples are exactly 10 ms, the largest error left alone. The offset is still
        // reported although nothing is dropped or repeated; one sample more, as in the rows below,
        // and the whole error is corrected.
        QTest::newRow("10 ms early is kept") << 0.0 << qint64(359880) << qint64(30000) << qint64(0) << qint64(0)
                                             << -10.0;
        QTest::newRow("10 ms late is kept") << 0.0 << qint64(360120) << qint64(30000) << qint64(0) << qint64(0)
                                            << 10.0;
        QTest::newRow("early drops") << 0.0 << qint64(359879) << qint64(30000) << qint64(121) << qint64(0)
                                     << -121 / 12.0;
        QTest::newRow("late repeats") << 0.0 << qint64(360121) << qint64(30000) << qint64(0) << qint64(121)
                                      << 121 / 12.0;
        // With the origin at 500 ms, sample 360000 was taken at 30500 ms. The slot belongs at
        // sample (30000 - 500) * 12 = 354000, so 6000 samples are used again.
        QTest::newRow("origin moved") << 500.0 << qint64(360000) << qint64(30000) << qint64(0) << qint64(6000)
                                      << 500.0;
        QTest::newRow("7.5 s late repeats") << 0.0 << qint64(450000) << qint64(30000) << qint64(0)
                                            << qint64(90000) << 7500.0;
        // One sample past the midpoint between two starts, the slot at 45000 ms is nearer. Its
        // sample is 540000, so 89999 are dropped and the slot at 30000 ms is never cut.
        QTest::newRow("later skips a slot") << 0.0 << qint64(450001) << qint64(45000) << qint64(89999)
                                            << qint64(0) << -89999 / 12.0;
        QTest::newRow("after a long gap") << 0.0 << qint64(1000000) << qint64(90000) << qint64(80000)
                                          << qint64(0) << -80000 / 12.0;
        // Sample 100000 was taken at about 8333 ms, nearer to 15000 than to 30000. The slot at
        // 15000 has already started, though, so the choice can't fall before 30000.
        QTest::newRow("far early drops") << 0.0 << qint64(100000) << qint64(30000) << qint64(260000)
                                         << qint64(0) << -260000 / 12.0;
    }

    void boundary()
    {
        QFETCH(double, originMs);
        QFETCH(qint64, nextSample);
        QFETCH(qint64, slotStartMs);
        QFETCH(qint64, drop);
        QFETCH(qint64, repeat);
        QFETCH(double, offsetMs);
        const SlotAlignment::Boundary next = SlotAlignment::nextBoundary(originMs, 15000, nextSample);
        QCOMPARE(next.slotStartMs, slotStartMs);
        QCOMPARE(next.dropSamples, drop);
        QCOMPARE(next.repeatSamples, repeat);
        QVERIFY2(qAbs(next.offsetMs - offsetMs) < 1e-6, qPrintable(QString::number(next.offsetMs)));
    }

    void median()
    {
        QCOMPARE(DelayRule::median({}), 0.0);
        QCOMPARE(DelayRule::median({0.3, -0.1, 2.0}), 0.3);
        QCOMPARE(DelayRule::median({0.4, 0.1, 0.2, 5.0}), 0.3);
    }

    void spread()
    {
        QCOMPARE(DelayRule::medianAbsoluteDeviation({}), 0.0);
        // The median is 1.0 and the distances from it are 0, 0.2, 0.2, 4 and 0, whose median is
        // 0.2. The outlier at 5.0 hardly counts.
        QCOMPARE(DelayRule::medianAbsoluteDeviation({1.0, 1.2, 0.8, 5.0, 1.0}), 0.2);
    }

    void nextCorrection_data()
    {
        QTest::addColumn<int>("currentMs");
        QTest::addColumn<QVector<double>>("dts");
        QTest::addColumn<bool>("firstMove");
        QTest::addColumn<int>("nextMs");

        const QVector<double> nine(9, 1.5);
        QTest::newRow("nine decodes are too few") << 0 << nine << true << 0;
        QTest::newRow("ten decodes") << 0 << QVector<double>(10, 0.3) << false << 300;
        // The median 0.2 s is added to the 200 ms in force. The mean would be 1.08 s, pulled up by
        // four stray decodes.
        QTest::newRow("median not mean") << 200 << (QVector<double>(6, 0.2) << 2.4 << 2.4 << 2.4 << 2.4) << false
                                         << 400;
        QTest::newRow("at most 0.5 s a step") << 0 << QVector<double>(10, 1.5) << false << 500;
        QTest::newRow("at most 0.5 s back") << 2000 << QVector<double>(12, -1.0) << false << 1500;
        QTest::newRow("never below 0") << 200 << QVector<double>(10, -0.4) << false << 0;
        QTest::newRow("never above 3 s") << 2800 << QVector<double>(10, 0.4) << false << 3000;
        QTest::newRow("settled") << 1500 << QVector<double>(10, 0.0) << false << 1500;

        QTest::newRow("first agreeing decodes go straight there") << 0 << QVector<double>(10, 1.5) << true << 1500;
        // The median is 1.5 and eight of the ten lie 0.3 from it, so the spread is exactly 0.3,
        // which still counts as agreement and allows the direct move.
        QTest::newRow("agreeing within 0.3 s") << 0 << (QVector<double>(4, 1.2) << 1.5 << 1.5 << 1.8 << 1.8 << 1.8 << 1.8)
                                               << true << 1500;
        QTest::newRow("first move within 3 s") << 0 << QVector<double>(10, 4.2) << true << 3000;
        QTest::newRow("first move never below 0") << 400 << QVector<double>(10, -1.5) << true << 0;
        // The median is 1.0 but the spread is 0.5, too wide to trust in one go, so even the first
        // move is held to 500 ms.
        QTest::newRow("scattered decodes step") << 0 << (QVector<double>(5, 0.5) << 1.5 << 2.5 << 2.5 << 2.5 << 2.5)
                                                << true << 500;
        // A median of 0.1 s is one step of the printed DT, and following it would make the slots
        // wander with rounding.
        QTest::newRow("0.1 s late is steady") << 1500 << (QVector<double>(6, 0.1) << 0.0 << 0.0 << 0.0 << 0.2)
                                              << false << 1500;
        QTest::newRow("0.1 s early is steady") << 0 << QVector<double>(10, -0.1) << true << 0;
        QTest::newRow("0.2 s late moves") << 1500 << QVector<double>(10, 0.2) << false << 1700;
    }

    void nextCorrection()
    {
        QFETCH(int, currentMs);
        QFETCH(QVector<double>, dts);
        QFETCH(bool, firstMove);
        QFETCH(int, nextMs);
        QCOMPARE(DelayRule::nextCorrectionMs(currentMs, dts, firstMove), nextMs);
    }

    // Slot after slot on a receiver path whose audio is delaySeconds late:
    // each slot's decodes carry the delay the correction in force at its cut
    // left over, scattered at random, half of them spreadSeconds early and
    // half as late, printed in jt9's 0.1 s steps, and arrive before the
    // boundary two slots later. changes lists each new correction
    // as the slot it first applies to and its value.
    void settlesAndStaysStill_data()
    {
        QTest::addColumn<double>("delaySeconds");
        QTest::addColumn<double>("scatterSeconds");
        QTest::addColumn<double>("spreadSeconds");
        QTest::addColumn<int>("decodesPerSlot");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<QList<int>>("changes");

        // At slot 2 only the six decodes of slot 0 are in, fewer than the ten needed. Slot 1
        // brings them to twelve at slot 3.
        QTest::newRow("1.5 s behind") << 1.5 << 0.0 << 0.0 << 6 << 20 << QList<int>{3, 1500};
        // The first slot's decodes are in by slot 2, so slot 2 is cut under
        // the new correction.
        QTest::newRow("1.5 s behind, busy band") << 1.5 << 0.05 << 0.0 << 12 << 20 << QList<int>{2, 1500};
        QTest::newRow("steady for an hour") << 0.0 << 0.05 << 0.0 << 12 << 240 << QList<int>{};
        QTest::newRow("0.08 s late for an hour") << 0.08 << 0.05 << 0.0 << 12 << 240 << QList<int>{};
        QTest::newRow("beyond 3 s") << 3.6 << 0.05 << 0.0 << 12 << 20 << QList<int>{2, 3000};
        // Decodes a second apart do not agree: half-second steps, each
        // learnt from slots cut under the step before.
        QTest::newRow("scattered decodes step") << 1.5 << 0.05 << 0.5 << 12 << 40 << QList<int>{2, 500, 4, 1000, 6, 1500};
    }

    void settlesAndStaysStill()
    {
        QFETCH(double, delaySeconds);
        QFETCH(double, scatterSeconds);
        QFETCH(double, spreadSeconds);
        QFETCH(int, decodesPerSlot);
        QFETCH(int, slotCount);
        QFETCH(QList<int>, changes);

        DelayCorrection correction;
        QList<int> cutUnderMs;
        QList<int> seen;
        // The fixed seed gives the same scatter on each run, so the expected list of changes can
        // be exact.
        QRandomGenerator scatter(1234);
        for (int slot = 0; slot < slotCount; ++slot) {
            if (slot >= 2) {
                const int decoded = slot - 2;
                QVector<double> dts;
                for (int i = 0; i < decodesPerSlot; ++i) {
                    const double offset = (scatter.generateDouble() * 2.0 - 1.0) * scatterSeconds
                                          + (i % 2 ? spreadSeconds : -spreadSeconds);
                    const double dt = delaySeconds - cutUnderMs.at(decoded) / 1000.0 + offset;
                    dts << std::round(dt * 10.0) / 10.0;
                }
                correction.addDecodes(qint64(decoded) * 15000, dts);
            }
            if (correction.settleAt(qint64(slot) * 15000))
                seen << slot << correction.correctionMs();
            // Recorded after settleAt, because a correction settled at a boundary already applies
            // to the slot that starts there. The decodes made two rounds later read this value
            // back.
            cutUnderMs << correction.correctionMs();
        }
        QCOMPARE(seen, changes);
    }

    void ignoresSlotsOfEarlierCorrection()
    {
        DelayCorrection correction;
        correction.addDecodes(0, QVector<double>(10, 1.0));
        QVERIFY(correction.settleAt(30000));
        QCOMPARE(correction.correctionMs(), 1000);
        correction.addDecodes(15000, QVector<double>(20, 1.0)); // cut under 0
        // The correction of 1000 ms took effect at 30000, so the slot at 15000 still shows the
        // full delay. Counting its decodes would add the same second again.
        QVERIFY(!correction.settleAt(45000));
        correction.addDecodes(30000, QVector<double>(10, 0.2));
        QVERIFY(correction.settleAt(60000));
        QCOMPARE(correction.correctionMs(), 1200);
    }

    void offReturnsToZero()
    {
        DelayCorrection correction;
        correction.addDecodes(0, QVector<double>(10, 0.8));
        QVERIFY(correction.settleAt(15000));
        correction.setEnabled(false);
        correction.addDecodes(15000, QVector<double>(10, 0.8));
        // Switching off goes from 800 to 0 in one move, not in steps of 500, and the decodes added
        // meanwhile don't hold it back. The next call returns false because nothing is left to
        // change.
        QVERIFY(correction.settleAt(30000));
        QCOMPARE(correction.correctionMs(), 0);
        QVERIFY(!correction.settleAt(45000));
        correction.setEnabled(true);
        correction.addDecodes(45000, QVector<double>(10, 0.3));
        QVERIFY(correction.settleAt(60000));
        // Exactly 300 shows that the 0.8 s decodes given while it was off were not kept: with them
        // the median would have been 0.55 s.
        QCOMPARE(correction.correctionMs(), 300);
        correction.reset();
        QCOMPARE(correction.correctionMs(), 0);
    }

};

FARLISTEN_CORE_TEST_MAIN(SlotTimingTest)
#include "tst_slottiming.moc"
