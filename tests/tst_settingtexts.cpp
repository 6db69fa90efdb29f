#include "core/base/peertext.h"
#include "core/outputs/psksettings.h"
#include "core/outputs/wsjtxsettings.h"
#include "support/testenv.h"

// The settings file can be written by hand or by another program: the
// texts taken from it reach the activity log and the terminal safe and cut.
class SettingTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void problemsShowSettingsSafely_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("forged line") << "x\nPSK Reporter spotting started." << "x\\u000APSK Reporter spotting started.";
        QTest::newRow("terminal escape") << "\x1b]0;owned\x07" << "\\u001B]0;owned\\u0007";
        const QString megabyte(1 << 20, QLatin1Char('q'));
        QTest::newRow("a megabyte") << megabyte
                                    << megabyte.left(longestLoggedSetting)
                                           + QStringLiteral("\u2026 (1048576 characters)");
    }

    void problemsShowSettingsSafely()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        PskReporterSettings psk;
        psk.call = QStringLiteral("N0CALL");
        psk.grid = QStringLiteral("FN42");
        psk.server = value;
        QCOMPARE(psk.problem(), QStringLiteral("The server \"%1\" is not host:port.").arg(shown));
        WsjtxUdpSettings udp;
        udp.address = value;
        QCOMPARE(udp.problem(), QStringLiteral("The server address \"%1\" is neither an IP address nor a host name.").arg(shown));
    }
};

FARLISTEN_CORE_TEST_MAIN(SettingTextsTest)
#include "tst_settingtexts.moc"
