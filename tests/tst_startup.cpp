#include "gui/appfont.h"
#include "gui/mainwindow.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/manualclock.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>

namespace {

// 2026-12-18 10:15:03 UTC.
const qint64 damageFoundMs = quarterMinuteMs + 3000;

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(MainWindow::defaultProfilePath());
        QFile::remove(MainWindow::frequencyFilePath());
    }

    void windowStartsDisconnected()
    {
        writeProfileWithFreeBridgePort();
        MainWindow window;
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("TORV Farlisten"));
        QCOMPARE(window.size(), QSize(345, 245));
        QCOMPARE(window.minimumSize(), QSize(345, 175));
        QVERIFY(window.statusLabel);
        QCOMPARE(window.statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0"));
        QVERIFY(!window.statusBar()->isSizeGripEnabled());
        QVERIFY(window.statusBar()->height() >= 18);
        QCOMPARE(window.frequencyMhz, 14.074);
        QCOMPARE(window.kiwiPort, 8073);
        QCOMPARE(window.kiwiSerial.size(), 5);
        QCOMPARE(window.kiwiHost, window.kiwiSerial + QStringLiteral(".proxy.kiwisdr.com"));
    }

    // This test and the damaged profile one need the built-in bridge port, so
    // their bridge tries 27777; they do not depend on whether it gets it.
    void firstStartWritesDefaultProfile()
    {
        {
            MainWindow window;
            QCOMPARE(window.profilePath, MainWindow::defaultProfilePath());
        }
        const QByteArray text = readFile(MainWindow::defaultProfilePath());
        const QByteArray expected = "{\n"
                                    "    \"BridgePort\": 27777,\n"
                                    "    \"Host\": \"20417.proxy.kiwisdr.com\",\n"
                                    "    \"Jt9Path\": \"\",\n"
                                    "    \"Port\": 8073,\n"
                                    "    \"Serial\": \"20417\",\n"
                                    "    \"UseProxy\": true\n"
                                    "}\n";
        QCOMPARE(text, expected);
    }

    void laterStartReadsProfileAndFrequency()
    {
        QDir().mkpath(MainWindow::dataFolder());
        const quint16 bridgePort = freeLoopbackPort();
        writeFile(MainWindow::defaultProfilePath(),
                  QStringLiteral(R"({"Host": "rx.example.org", "Port": 8074, "BridgePort": %1})")
                      .arg(bridgePort)
                      .toUtf8());
        writeFile(MainWindow::frequencyFilePath(), "7.074000\n");

        MainWindow window;
        QCOMPARE(window.kiwiHost, QStringLiteral("rx.example.org"));
        QCOMPARE(window.kiwiPort, 8074);
        QCOMPARE(window.bridgePort, int(bridgePort));
        QCOMPARE(window.frequencyMhz, 7.074);
        QVERIFY(QFile::exists(MainWindow::defaultProfilePath()));
        QVERIFY(!readFile(MainWindow::defaultProfilePath()).contains("Serial"));
    }

    // A damaged default profile is copied aside at start-up, before the
    // next settings change writes the defaults over it.
    void damagedProfileIsKeptAndDefaultsStay_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        QTest::newRow("cut short") << QByteArray("{ not json") << "20417.proxy.kiwisdr.com";
        QTest::newRow("trailing comma") << QByteArray(R"({"Host": "rx.example.org", "Port": 8074,})")
                                        << "20417.proxy.kiwisdr.com";
        QTest::newRow("not an object") << QByteArray("[8074]") << "20417.proxy.kiwisdr.com";
        QTest::newRow("wrong type") << QByteArray(R"({"Host": "rx.example.org", "Port": "8074"})")
                                    << "rx.example.org";
    }

    void damagedProfileIsKeptAndDefaultsStay()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QDir().mkpath(MainWindow::dataFolder());
        writeFile(MainWindow::defaultProfilePath(), content);
        const ManualClock clock(damageFoundMs);
        const QString copy = MainWindow::defaultProfilePath() + QStringLiteral(".damaged-20261218T101503Z");
        QFile::remove(copy);
        ActivityCapture activity;

        MainWindow window;
        QCOMPARE(window.kiwiPort, 8073);
        QCOMPARE(window.kiwiHost, host);
        QCOMPARE(readFile(MainWindow::defaultProfilePath()), content);
        QCOMPARE(readFile(copy), content);
        QCOMPARE(activity.lines().filter(QStringLiteral("damaged")),
                 QStringList{QStringLiteral("The damaged default profile was kept as %1.").arg(copy)});
        window.saveDefaultProfile();
        QCOMPARE(QJsonDocument::fromJson(readFile(MainWindow::defaultProfilePath())).object().value("Port").toInt(),
                 8073);
        QCOMPARE(readFile(copy), content);
        QFile::remove(copy);
    }

    // When no copy can be made the damaged file is never written over.
    void damagedProfileThatCannotBeKeptIsLeftAlone()
    {
        QDir().mkpath(MainWindow::dataFolder());
        writeFile(MainWindow::defaultProfilePath(), "{ not json");
        const ManualClock clock(damageFoundMs);
        const QString copy = MainWindow::defaultProfilePath() + QStringLiteral(".damaged-20261218T101503Z");
        QDir().mkpath(copy);
        ActivityCapture activity;

        MainWindow window;
        window.saveDefaultProfile();
        QCOMPARE(readFile(MainWindow::defaultProfilePath()), QByteArray("{ not json"));
        const QStringList told = activity.lines().filter(QStringLiteral("damaged"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("The damaged default profile %1 could not be kept")
                                             .arg(MainWindow::defaultProfilePath())),
                 qPrintable(told.first()));
        QDir(copy).removeRecursively();
    }

    void fontFallsBackToSystemFamily()
    {
        QFont system(QStringLiteral("DejaVu Sans"));
        system.setBold(true);
        system.setItalic(true);
        const QFont chosen = chooseApplicationFont(system, {QStringLiteral("DejaVu Sans")});
        QCOMPARE(chosen.family(), system.family());
        QCOMPARE(chosen.pixelSize(), 12);
        QCOMPARE(chosen.weight(), int(QFont::Normal));
        QCOMPARE(chosen.style(), QFont::StyleNormal);
    }

    void fontTakesFirstInstalledPreferredFamily()
    {
        const QFont chosen = chooseApplicationFont(
            QFont(), {QStringLiteral("segoe ui"), QStringLiteral("Segoe UI Variable")});
        QCOMPARE(chosen.family(), QStringLiteral("Segoe UI Variable"));
    }

    void statusFontFitsReference()
    {
        QFont font;
        font.setPointSizeF(40);
        const qreal size = fittedPointSize(font, QStringLiteral("Kiwi Disconnected | Bridge "
                                                                "Disconnected | TDecodes 999999"),
                                           335);
        QVERIFY(size < 40);
        QVERIFY(size >= 6.25);
        QFont wide;
        wide.setPointSizeF(9);
        QCOMPARE(fittedPointSize(wide, QStringLiteral("x"), 335), 9.0);
    }
};

FARLISTEN_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
