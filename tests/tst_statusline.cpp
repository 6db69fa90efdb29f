#include "gui/mainwindow.h"
#include "core/base/statusline.h"
#include "core/base/duration.h"
#include "support/activitycapture.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QLabel>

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
        QTest::newRow("two clients") << false << 2 << qint64(0)
                                     << "Kiwi Disconnected | Bridge Connected | TDecodes 0";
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
        MainWindow window;
        window.addSessionDecodes(5);
        QCOMPARE(window.sessionDecodes, qint64(0));
        window.sessionActive = true;
        window.addSessionDecodes(0);
        window.addSessionDecodes(-3);
        QCOMPARE(window.sessionDecodes, qint64(0));
        window.addSessionDecodes(4);
        window.addSessionDecodes(1);
        QCOMPARE(window.sessionDecodes, qint64(5));
        window.updateStatusLine();
        QCOMPARE(window.statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 5"));
    }

    void activityLineKeepsTextUnchanged()
    {
        const QDateTime time(QDate(2026, 12, 18), QTime(9, 5, 7));
        QCOMPARE(activityLine(time, QStringLiteral("say \"hi\"\nthere")),
                 QStringLiteral("09:05:07 say \"hi\"\nthere"));
        writeProfileWithFreeBridgePort();
        MainWindow window;
        ActivityCapture activity;
        window.logActivity(QStringLiteral("a \"quoted\" text"));
        QCOMPARE(activity.lines(), QStringList{QStringLiteral("a \"quoted\" text")});
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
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

    void elapsed()
    {
        QCOMPARE(elapsedSeconds(1000, 1999), qint64(0));
        QCOMPARE(elapsedSeconds(1000, 2999), qint64(1));
        QCOMPARE(elapsedSeconds(5000, 4000), qint64(0));
    }
};

FARLISTEN_TEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
