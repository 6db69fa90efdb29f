#include "decode/delaycorrection.h"
#include "decode/slotalignment.h"
#include "support/testenv.h"

class SlotTimingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleAt()
    {
        QCOMPARE(SlotAlignment::sampleAt(1000.0, 16000), qint64(180000));
        QCOMPARE(SlotAlignment::sampleAt(999.96, 1000), qint64(0));
        QCOMPARE(SlotAlignment::sampleAt(999.95, 1000), qint64(1));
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
        QTest::newRow("10 ms early is kept") << 0.0 << qint64(359880) << qint64(30000) << qint64(0) << qint64(0)
                                             << -10.0;
        QTest::newRow("10 ms late is kept") << 0.0 << qint64(360120) << qint64(30000) << qint64(0) << qint64(0)
                                            << 10.0;
        QTest::newRow("early drops") << 0.0 << qint64(359879) << qint64(30000) << qint64(121) << qint64(0)
                                     << -121 / 12.0;
        QTest::newRow("late repeats") << 0.0 << qint64(360121) << qint64(30000) << qint64(0) << qint64(121)
                                      << 121 / 12.0;
        QTest::newRow("origin moved") << 500.0 << qint64(360000) << qint64(30000) << qint64(0) << qint64(6000)
                                      << 500.0;
        QTest::newRow("7.5 s late repeats") << 0.0 << qint64(450000) << qint64(30000) << qint64(0)
                                            << qint64(90000) << 7500.0;
        QTest::newRow("later skips a slot") << 0.0 << qint64(450001) << qint64(45000) << qint64(89999)
                                            << qint64(0) << -89999 / 12.0;
        QTest::newRow("after a long gap") << 0.0 << qint64(1000000) << qint64(90000) << qint64(80000)
                                          << qint64(0) << -80000 / 12.0;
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

    void nextCorrection_data()
    {
        QTest::addColumn<int>("currentMs");
        QTest::addColumn<QVector<double>>("dts");
        QTest::addColumn<int>("nextMs");

        const QVector<double> nine(9, 1.5);
        QTest::newRow("nine decodes are too few") << 0 << nine << 0;
        QTest::newRow("ten decodes") << 0 << QVector<double>(10, 0.3) << 300;
        QTest::newRow("median not mean") << 200 << (QVector<double>(6, 0.1) << 2.4 << 2.4 << 2.4 << 2.4) << 300;
        QTest::newRow("at most 0.5 s a step") << 0 << QVector<double>(10, 1.5) << 500;
        QTest::newRow("at most 0.5 s back") << 2000 << QVector<double>(12, -1.0) << 1500;
        QTest::newRow("never below 0") << 200 << QVector<double>(10, -0.4) << 0;
        QTest::newRow("never above 3 s") << 2800 << QVector<double>(10, 0.4) << 3000;
        QTest::newRow("settled") << 1500 << QVector<double>(10, 0.0) << 1500;
    }

    void nextCorrection()
    {
        QFETCH(int, currentMs);
        QFETCH(QVector<double>, dts);
        QFETCH(int, nextMs);
        QCOMPARE(DelayRule::nextCorrectionMs(currentMs, dts), nextMs);
    }

    // Behind a 1.5 s delay the correction climbs in steps of 0.5 s, each
    // learnt from slots cut under the step before.
    void settlesBehindDelay()
    {
        DelayCorrection correction;
        QVERIFY(correction.enabled());
        QCOMPARE(correction.correctionMs(), 0);
        qint64 slot = 0;
        QList<int> steps;
        for (int i = 0; i < 20; ++i, slot += 15000) {
            // Decodes of a slot arrive two slots later.
            const qint64 decoded = slot - 30000;
            const double dt = 1.5 - correctionAt(steps, decoded) / 1000.0;
            correction.addDecodes(decoded, QVector<double>(6, dt));
            if (correction.settleAt(slot))
                steps << int(slot) << correction.correctionMs();
        }
        QCOMPARE(correction.correctionMs(), 1500);
        QCOMPARE(steps, (QList<int>{45000, 500, 90000, 1000, 135000, 1500}));
    }

    void ignoresSlotsOfEarlierCorrection()
    {
        DelayCorrection correction;
        correction.addDecodes(0, QVector<double>(10, 1.0));
        QVERIFY(correction.settleAt(30000));
        QCOMPARE(correction.correctionMs(), 500);
        correction.addDecodes(15000, QVector<double>(20, 1.0)); // cut under 0
        QVERIFY(!correction.settleAt(45000));
        correction.addDecodes(30000, QVector<double>(10, 0.2));
        QVERIFY(correction.settleAt(60000));
        QCOMPARE(correction.correctionMs(), 700);
    }

    void offReturnsToZero()
    {
        DelayCorrection correction;
        correction.addDecodes(0, QVector<double>(10, 0.8));
        QVERIFY(correction.settleAt(15000));
        correction.setEnabled(false);
        correction.addDecodes(15000, QVector<double>(10, 0.8));
        QVERIFY(correction.settleAt(30000));
        QCOMPARE(correction.correctionMs(), 0);
        QVERIFY(!correction.settleAt(45000));
        correction.setEnabled(true);
        correction.addDecodes(45000, QVector<double>(10, 0.1));
        QVERIFY(correction.settleAt(60000));
        QCOMPARE(correction.correctionMs(), 100);
        correction.reset();
        QCOMPARE(correction.correctionMs(), 0);
    }

private:
    static int correctionAt(const QList<int> &steps, qint64 slot)
    {
        int in = 0;
        for (int i = 0; i + 1 < steps.size(); i += 2)
            if (slot >= steps[i])
                in = steps[i + 1];
        return in;
    }
};

FARLISTEN_CORE_TEST_MAIN(SlotTimingTest)
#include "tst_slottiming.moc"
