#include "gui/mainwindow.h"
#include "core/base/frequency.h"
#include "core/store/profile.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>

class ProfilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(MainWindow::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    void profileTypeRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("host");

        QTest::newRow("only port") << QByteArray(R"({"Port": 1234})") << 1234 << true << "h";
        QTest::newRow("port as string") << QByteArray(R"({"Port": "8073"})") << 8000 << true << "h";
        QTest::newRow("fractional port") << QByteArray(R"({"Port": 8073.5})") << 8000 << true << "h";
        QTest::newRow("numeric proxy") << QByteArray(R"({"UseProxy": 1})") << 8000 << true << "h";
        QTest::newRow("boolean proxy") << QByteArray(R"({"UseProxy": false})") << 8000 << false << "h";
        QTest::newRow("other keys") << QByteArray(R"({"Colour": "red", "Host": "rx"})") << 8000 << true
                                    << "rx";
        QTest::newRow("host as number") << QByteArray(R"({"Host": 5})") << 8000 << true << "h";
    }

    void profileTypeRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, port);
        QFETCH(bool, useProxy);
        QFETCH(QString, host);
        const Profile base{QStringLiteral("12345"), QStringLiteral("h"), 8000, true, QString(), 27777};
        const Profile merged = base.merged(QJsonDocument::fromJson(json).object());
        QCOMPARE(merged.port, port);
        QCOMPARE(merged.useProxy, useProxy);
        QCOMPARE(merged.host, host);
        QCOMPARE(merged.serial, base.serial);
        QCOMPARE(merged.bridgePort, base.bridgePort);
    }

    void saveAndLoadRoundTrip()
    {
        MainWindow window;
        window.kiwiSerial = QStringLiteral("54321");
        window.kiwiHost = QStringLiteral("Rx.Example.org");
        window.kiwiPort = 8075;
        window.useProxy = false;
        window.jt9Path = QStringLiteral("/usr/bin/jt9");
        window.bridgePort = 27790;
        const QString path = MainWindow::dataFolder() + QStringLiteral("/sub/folder/p.json");
        QVERIFY(window.saveProfile(path, true));

        writeProfileWithFreeBridgePort();
        MainWindow other;
        QVERIFY(other.loadProfile(path, true));
        const Profile expected{window.kiwiSerial, window.kiwiHost, window.kiwiPort,
                               window.useProxy,   window.jt9Path,  window.bridgePort};
        const Profile loaded{other.kiwiSerial, other.kiwiHost, other.kiwiPort,
                             other.useProxy,   other.jt9Path,  other.bridgePort};
        QVERIFY(loaded == expected);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("array") << QByteArray("[1, 2]")
                               << QStringLiteral("The profile is not valid JSON: no error occurred");
        QTest::newRow("syntax") << QByteArray("{\"Port\": ")
                                << QStringLiteral("The profile is not valid JSON: unterminated object");
    }

    void loadFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        MainWindow window;
        const QString path = MainWindow::dataFolder() + QStringLiteral("/bad.json");
        writeFile(path, content);

        {
            ModalWatcher watcher;
            QVERIFY(!window.loadProfile(path, true));
            QCOMPARE(watcher.seen.size(), 1);
            QCOMPARE(watcher.seen.first().title, QStringLiteral("Profile Open Failed"));
            QCOMPARE(watcher.seen.first().text, message);
        }
        ModalWatcher silent;
        QVERIFY(!window.loadProfile(path, false));
        QVERIFY(!window.loadProfile(path + QStringLiteral(".missing"), false));
        QCoreApplication::processEvents();
        QVERIFY(silent.seen.isEmpty());
        QCOMPARE(window.kiwiPort, 8073);
        QCOMPARE(readFile(path), content);
    }

    void missingProfileShowsFileError()
    {
        MainWindow window;
        ModalWatcher watcher;
        QVERIFY(!window.loadProfile(MainWindow::dataFolder() + QStringLiteral("/none.json"), true));
        QCOMPARE(watcher.titles(), QStringList{QStringLiteral("Profile Open Failed")});
        QVERIFY(!watcher.seen.first().text.isEmpty());
    }

    void saveFailures()
    {
        MainWindow window;
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        writeFile(blocker, "x");
        const QString underFile = blocker + QStringLiteral("/p.json");
        {
            ModalWatcher watcher;
            QVERIFY(!window.saveProfile(underFile, true));
            QCOMPARE(watcher.titles(), QStringList{QStringLiteral("Profile Save Failed")});
            QCOMPARE(watcher.seen.first().text, QStringLiteral("Could not create the profile folder."));
        }
        ModalWatcher silent;
        QVERIFY(!window.saveProfile(underFile, false));
        QCoreApplication::processEvents();
        QVERIFY(silent.seen.isEmpty());
    }

    void frequencyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("with line feed") << "14.074000\n" << 14.074;
        QTest::newRow("upper bound") << "3000" << 3000.0;
        QTest::newRow("lower bound") << "0.001" << 0.001;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("above") << "3000.5" << 0.0;
        QTest::newRow("below") << "0.0009" << 0.0;
        QTest::newRow("text") << "fourteen" << 0.0;
        QTest::newRow("comma") << "14,074" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("infinity") << "inf" << 0.0;
    }

    void frequencyText()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const auto parsed = parseFrequencyMhz(text);
        QCOMPARE(parsed.has_value(), expected != 0.0);
        if (parsed)
            QCOMPARE(*parsed, expected);
    }

    void frequencyFileRoundTrip()
    {
        MainWindow window;
        window.frequencyMhz = 7.074;
        window.writeFrequencyFile();
        QCOMPARE(readFile(MainWindow::frequencyFilePath()), QByteArray("7.074000"));

        writeFile(MainWindow::frequencyFilePath(), "3000.5");
        window.readFrequencyFile();
        QCOMPARE(window.frequencyMhz, 7.074);
    }

    void openProfileCommand()
    {
        MainWindow window;
        // The decoder search of the first event loop turn logs a line of its own.
        QCoreApplication::processEvents();
        const QString path = MainWindow::dataFolder() + QStringLiteral("/user.json");
        writeFile(path, R"({"Port": 9001})");
        writeFile(MainWindow::frequencyFilePath(), "21.074000");

        {
            ActivityCapture activity;
            ModalWatcher cancel(chooseFile(QString()));
            window.openProfile();
            QCOMPARE(window.kiwiPort, 8073);
            QVERIFY(activity.lines().isEmpty());
        }
        ActivityCapture activity;
        ModalWatcher watcher(chooseFile(path));
        window.openProfile();
        QCOMPARE(window.kiwiPort, 9001);
        QCOMPARE(window.profilePath, path);
        QCOMPARE(window.frequencyMhz, 21.074);
        QVERIFY(activity.contains(QStringLiteral("Profile opened: %1").arg(path)));
    }

    void saveProfileCommands()
    {
        MainWindow window;
        window.frequencyMhz = 10.136;
        ActivityCapture activity;
        window.saveCurrentProfile();
        QVERIFY(activity.contains(
            QStringLiteral("Profile saved: %1").arg(MainWindow::defaultProfilePath())));
        QVERIFY(QFile::exists(MainWindow::frequencyFilePath()));

        const QString path = MainWindow::dataFolder() + QStringLiteral("/copy.json");
        ModalWatcher watcher(chooseFile(path));
        window.saveProfileAs();
        QCOMPARE(window.profilePath, path);
        QVERIFY(QFile::exists(path));
        QVERIFY(activity.contains(QStringLiteral("Profile saved as: %1").arg(path)));
    }
};

FARLISTEN_TEST_MAIN(ProfilesTest)
#include "tst_profiles.moc"
