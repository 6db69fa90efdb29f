#include "app/appfont.h"
#include "app/mainwindow.h"
#include "support/testenv.h"
#include "support/windowprofile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStatusBar>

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
        QFile file(MainWindow::defaultProfilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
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
        QFile profile(MainWindow::defaultProfilePath());
        QVERIFY(profile.open(QIODevice::WriteOnly));
        const quint16 bridgePort = freeLoopbackPort();
        profile.write(QStringLiteral(R"({"Host": "rx.example.org", "Port": 8074, "BridgePort": %1})")
                          .arg(bridgePort)
                          .toUtf8());
        profile.close();
        QFile frequency(MainWindow::frequencyFilePath());
        QVERIFY(frequency.open(QIODevice::WriteOnly));
        frequency.write("7.074000\n");
        frequency.close();

        MainWindow window;
        QCOMPARE(window.kiwiHost, QStringLiteral("rx.example.org"));
        QCOMPARE(window.kiwiPort, 8074);
        QCOMPARE(window.bridgePort, int(bridgePort));
        QCOMPARE(window.frequencyMhz, 7.074);
        QVERIFY(profile.open(QIODevice::ReadOnly));
        QVERIFY(!profile.readAll().contains("Serial"));
    }

    void damagedProfileIsKeptAndDefaultsStay()
    {
        QDir().mkpath(MainWindow::dataFolder());
        QFile profile(MainWindow::defaultProfilePath());
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("{ not json");
        profile.close();

        MainWindow window;
        QCOMPARE(window.kiwiPort, 8073);
        QVERIFY(profile.open(QIODevice::ReadOnly));
        QCOMPARE(profile.readAll(), QByteArray("{ not json"));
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
