#include "gui/mainwindow.h"
#include "core/base/statusline.h"
#include "core/base/duration.h"
#include "core/engine/engine.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/channeldecodes.h"
#include "support/jt9lines.h"
#include "support/testenv.h"
#include "support/profilefile.h"
#include "support/windowrun.h"


namespace {

QStringList decodeLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << jt9Line(-i, QStringLiteral("0.1"), 500 + 100 * i, QStringLiteral("CQ QA%1AA JO01").arg(i));
    return lines;
}

} // namespace

class StatusLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusText_data()
    {
        QTest::addColumn<bool>("verified");
        QTest::addColumn<int>("clients");
        QTest::addColumn<qint64>("decodes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("idle") << false << 0 << qint64(0)
                              << "Kiwi Disconnected | Bridge Disconnected | TDecodes 0";
        QTest::newRow("streaming") << true << 0 << qint64(12)
                                   << "Kiwi Connected | Bridge Disconnected | TDecodes 12";
        // Any number of clients above zero reads "Connected", so two clients look the same as one.
        QTest::newRow("two clients") << false << 2 << qint64(0)
                                     << "Kiwi Disconnected | Bridge Connected | TDecodes 0";
        // A count of seven digits is written out in full and not shortened or capped.
        QTest::newRow("beyond reference") << true << 1 << qint64(1234567)
                                          << "Kiwi Connected | Bridge Connected | TDecodes 1234567";
    }

    void statusText()
    {
        QFETCH(bool, verified);
        QFETCH(int, clients);
        QFETCH(qint64, decodes);
        QFETCH(QString, expected);
        QCOMPARE(statusLineText(verified, clients, decodes), expected);
    }

    void sessionDecodesOnlyWhileRecording()
    {
        writeProfileWithFreeBridgePort();
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), decodeLines(5));
        QCOMPARE(run.engine().sessionDecodes(), qint64(0));
        QVERIFY(streamFrom(run.engine(), kiwi));
        showSlot(run.channel(), QStringLiteral("12:00:15"), {QStringLiteral("120015 -12 0.3 1234 ~")});
        QCOMPARE(run.engine().sessionDecodes(), qint64(0));
        showSlot(run.channel(), QStringLiteral("12:00:30"), decodeLines(4));
        showSlot(run.channel(), QStringLiteral("12:00:45"), decodeLines(1));
        QCOMPARE(run.engine().sessionDecodes(), qint64(5));
        QCOMPARE(run.statusLine(), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 5"));
    }

    // With more than one channel the line counts the channels streaming
    // and sums their decodes.
    void channelsStreamingOfAll()
    {
        QCOMPARE(channelsStatusLineText(1, 2, 0, 7), QStringLiteral("Kiwi 1/2 | Bridge Disconnected | TDecodes 7"));
        writeProfileWithFreeBridgePort();
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        ChannelConfig idle;
        idle.host = QStringLiteral("127.0.0.1");
        idle.port = kiwi.port();
        idle.frequencyMhz = 7.074;
        idle.enabled = false;
        run.engine().setChannels({run.engine().channelConfigs().first(), idle});
        QCOMPARE(run.statusLine(), QStringLiteral("Kiwi 0/2 | Bridge Disconnected | TDecodes 0"));
        QVERIFY(streamFrom(run.engine(), kiwi));
        showSlot(run.channel(), QStringLiteral("12:00:00"), decodeLines(3));
        QCOMPARE(run.statusLine(), QStringLiteral("Kiwi 1/2 | Bridge Disconnected | TDecodes 3"));
        QVERIFY(!run.channel(1).probing() && !run.channel(1).streaming());
    }

    void activityLineKeepsTextUnchanged()
    {
        const QDateTime time(QDate(2026, 12, 18), QTime(9, 5, 7));
        QCOMPARE(activityLine(time, QStringLiteral("say \"hi\"\nthere")),
                 QStringLiteral("09:05:07 say \"hi\"\nthere"));
        writeProfileWithFreeBridgePort();
        const WindowRun run;
        ActivityCapture activity;
        run.engine().tell(QStringLiteral("a \"quoted\" text"));
        QCOMPARE(activity.lines(), QStringList{QStringLiteral("a \"quoted\" text")});
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        // Negative durations are treated as zero.
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
        // 3725 s is 3600 + 120 + 5, so one hour, two minutes and five seconds.
        QTest::newRow("hour") << qint64(3725) << "01:02:05";
        QTest::newRow("last of day") << qint64(86399) << "23:59:59";
        QTest::newRow("one day") << qint64(86400) << "1d 00:00:00";
        QTest::newRow("day and more") << qint64(93784) << "1d 02:03:04";
    }

    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(formatDuration(seconds), expected);
    }

    // Whole seconds only: 999 ms gives 0 and 1999 ms gives 1. An end before its start, as after a
    // clock set back, gives 0 and not a negative time.
    void elapsed()
    {
        QCOMPARE(elapsedSeconds(1000, 1999), qint64(0));
        QCOMPARE(elapsedSeconds(1000, 2999), qint64(1));
        QCOMPARE(elapsedSeconds(5000, 4000), qint64(0));
    }
};

FARLISTEN_TEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
