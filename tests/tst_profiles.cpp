#include "gui/mainwindow.h"
#include "core/base/frequency.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "core/store/profile.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

ChannelConfig receiver(const QString &host, int port, double frequencyMhz)
{
    ChannelConfig channel;
    channel.host = host;
    channel.port = port;
    channel.frequencyMhz = frequencyMhz;
    return channel;
}

// A File menu command, as the user gives it.
void runCommand(MainWindow &window, const QString &text)
{
    QAction *command = menuCommand(window, text);
    QVERIFY2(command, qPrintable(text));
    command->trigger();
}

} // namespace

class ProfilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    void profileTypeRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("useProxy");
        QTest::addColumn<QString>("host");

        // Keys that are absent keep the base profile's value: port 8000, proxy on, host h.
        QTest::newRow("only port") << QByteArray(R"({"Port": 1234})") << 1234 << true << "h";
        // A value of the wrong type counts as absent: "8073" is not converted and 8073.5 is not
        // rounded, so the port stays 8000.
        QTest::newRow("port as string") << QByteArray(R"({"Port": "8073"})") << 8000 << true << "h";
        QTest::newRow("fractional port") << QByteArray(R"({"Port": 8073.5})") << 8000 << true << "h";
        QTest::newRow("numeric proxy") << QByteArray(R"({"UseProxy": 1})") << 8000 << true << "h";
        QTest::newRow("boolean proxy") << QByteArray(R"({"UseProxy": false})") << 8000 << false << "h";
        // An unknown key is passed over without spoiling the valid one beside it.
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
        // No row names these two, so they have to come through the merge untouched.
        QCOMPARE(merged.serial, base.serial);
        QCOMPARE(merged.bridgePort, base.bridgePort);
    }

    void saveAndLoadRoundTrip()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        const Profile expected{QStringLiteral("54321"), QStringLiteral("Rx.Example.org"), 8075, false,
                               QStringLiteral("/usr/bin/jt9"), 27790};
        engine.setProfileSettings(expected);
        engine.setChannels({receiver(expected.host, expected.port, 14.074)});
        const QString path = DataPaths::dataFolder() + QStringLiteral("/sub/folder/p.json");
        QString error;
        QVERIFY2(engine.saveProfile(path, &error), qPrintable(error));

        writeProfileWithFreeBridgePort();
        Engine other;
        QVERIFY(other.start(StartOptions(), nullptr));
        QVERIFY2(other.openProfile(path, &error), qPrintable(error));
        const ChannelConfig channel = other.channelConfigs().value(0);
        const Profile loaded{other.profile().serial, channel.host,           channel.port,
                             other.profile().useProxy, other.profile().jt9Path, other.profile().bridgePort};
        QVERIFY(loaded == expected);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("array") << QByteArray("[1, 2]") << QStringLiteral("Not a profile: %1");
        QTest::newRow("syntax") << QByteArray("{\"Port\": ")
                                << QStringLiteral("The profile is not valid JSON: unterminated object");
    }

    void loadFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        const QString path = DataPaths::dataFolder() + QStringLiteral("/bad.json");
        writeFile(path, content);
        const QString expected = message.contains(QLatin1String("%1")) ? message.arg(path) : message;

        {
            ModalWatcher watcher(chooseFile(path));
            runCommand(window, QStringLiteral("Open Profile..."));
            QCOMPARE(watcher.titles().mid(1), QStringList{QStringLiteral("Profile Open Failed")});
            QCOMPARE(watcher.seen.value(1).text, expected);
        }
        ModalWatcher silent;
        QString error;
        QVERIFY(!engine.openProfile(path, &error));
        QCOMPARE(error, expected);
        QVERIFY(!engine.openProfile(path + QStringLiteral(".missing"), &error));
        QVERIFY(runQueuedWork());
        QVERIFY(silent.seen.isEmpty());
        QCOMPARE(engine.channelConfigs().value(0).port, 8073);
        QCOMPARE(readFile(path), content);
    }

    void missingProfileShowsFileError()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        // The file goes away between its choice and its reading.
        const QString path = DataPaths::dataFolder() + QStringLiteral("/gone.json");
        writeFile(path, R"({"Port": 9001})");
        const ModalWatcher::Handler choose = chooseFile(path);
        ModalWatcher watcher([&](QWidget *modal) {
            if (!choose(modal))
                return false;
            QFile::remove(path);
            return true;
        });
        runCommand(window, QStringLiteral("Open Profile..."));
        QCOMPARE(watcher.titles().mid(1), QStringList{QStringLiteral("Profile Open Failed")});
        QVERIFY(!watcher.seen.value(1).text.isEmpty());
    }

    void saveFailures()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        writeFile(blocker, "x");
        const QString underFile = blocker + QStringLiteral("/p.json");
        ModalWatcher silent;
        QString error;
        QVERIFY(!engine.saveProfile(underFile, &error));
        QCOMPARE(error, QStringLiteral("Could not create the profile folder."));
        QVERIFY(runQueuedWork());
        QVERIFY(silent.seen.isEmpty());
        QCOMPARE(readFile(blocker), QByteArray("x"));
    }

    // The program's other JSON files, and anything else that is not a
    // profile, are refused by name and never written over.
    void otherFilesAreNoProfiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("status log") << "receiver-status-log.json"
                                    << QByteArray(R"({"Sessions": [{"Host": "rx", "Port": 8073}]})");
        QTest::newRow("good receivers") << "good-kiwi-receivers.json"
                                        << QByteArray(R"([{"Host": "rx", "Port": 8073}])");
        QTest::newRow("a profile key beside a foreign one") << "mixed.json"
                                                            << QByteArray(R"({"Port": 8074, "Sessions": []})");
        QTest::newRow("empty object") << "empty.json" << QByteArray("{}");
    }

    void otherFilesAreNoProfiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        const QString path = DataPaths::dataFolder() + QLatin1Char('/') + name;
        writeFile(path, content);
        const QString refusal = QStringLiteral("Not a profile: %1").arg(path);
        QString error;
        QVERIFY(!engine.openProfile(path, &error));
        QCOMPARE(error, refusal);
        QCOMPARE(engine.profilePath(), DataPaths::defaultProfile());
        QCOMPARE(engine.channelConfigs().value(0).port, 8073);
        error.clear();
        QVERIFY(!engine.saveProfile(path, &error));
        QCOMPARE(error, refusal);
        QCOMPARE(readFile(path), content);
    }

    // The open dialog offers the profiles first, not every JSON file of the data folder.
    void openDialogListsProfiles()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        QStringList filters;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            filters = dialog->nameFilters();
            dialog->reject();
            return true;
        });
        runCommand(window, QStringLiteral("Open Profile..."));
        const QString pattern = QStringLiteral("*profile*.json");
        QCOMPARE(filters.value(0), QStringLiteral("Profiles (%1)").arg(pattern));
        QVERIFY(!QDir::match(pattern, QStringLiteral("receiver-status-log.json")));
        QVERIFY(!QDir::match(pattern, QStringLiteral("good-kiwi-receivers.json")));
        QVERIFY(QDir::match(pattern, QStringLiteral("kiwi-profile.json")));
    }

    void frequencyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("with line feed") << "14.074000\n" << 14.074;
        // Both bounds, 0.001 and 3000 MHz, are inside the range. An expected 0.0 means no value,
        // which works because zero itself is outside.
        QTest::newRow("upper bound") << "3000" << 3000.0;
        QTest::newRow("lower bound") << "0.001" << 0.001;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("above") << "3000.5" << 0.0;
        QTest::newRow("below") << "0.0009" << 0.0;
        QTest::newRow("text") << "fourteen" << 0.0;
        QTest::newRow("comma") << "14,074" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Qt's own conversion accepts nan and inf as numbers, so parsing alone would not turn them
        // away.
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
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        engine.setChannels({receiver(QStringLiteral("rx.example.org"), 8073, 7.074)});
        QString error;
        QVERIFY2(engine.saveProfile(DataPaths::defaultProfile(), &error), qPrintable(error));
        QCOMPARE(readFile(DataPaths::frequencyFile()), QByteArray("7.074000"));

        writeFile(DataPaths::frequencyFile(), "3000.5");
        QVERIFY2(engine.openProfile(DataPaths::defaultProfile(), &error), qPrintable(error));
        QCOMPARE(engine.channelConfigs().value(0).frequencyMhz, 7.074);
    }

    void openProfileCommand()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        // The decoder search of the first event loop turn logs a line of its own.
        QVERIFY(runQueuedWork());
        const QString path = DataPaths::dataFolder() + QStringLiteral("/user.json");
        writeFile(path, R"({"Port": 9001})");
        writeFile(DataPaths::frequencyFile(), "21.074000");

        {
            ActivityCapture activity;
            ModalWatcher cancel(chooseFile(QString()));
            runCommand(window, QStringLiteral("Open Profile..."));
            QCOMPARE(engine.channelConfigs().value(0).port, 8073);
            QVERIFY(activity.lines().isEmpty());
        }
        ActivityCapture activity;
        ModalWatcher watcher(chooseFile(path));
        runCommand(window, QStringLiteral("Open Profile..."));
        QCOMPARE(engine.channelConfigs().value(0).port, 9001);
        QCOMPARE(engine.profilePath(), path);
        QCOMPARE(engine.channelConfigs().value(0).frequencyMhz, 21.074);
        QVERIFY(activity.contains(QStringLiteral("Profile opened: %1").arg(path)));
    }

    void saveProfileCommands()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        engine.setChannels({receiver(QStringLiteral("rx.example.org"), 8073, 10.136)});
        ActivityCapture activity;
        runCommand(window, QStringLiteral("Save Profile"));
        QVERIFY(activity.contains(QStringLiteral("Profile saved: %1").arg(DataPaths::defaultProfile())));
        QCOMPARE(readFile(DataPaths::frequencyFile()), QByteArray("10.136000"));

        const QString path = DataPaths::dataFolder() + QStringLiteral("/copy.json");
        ModalWatcher watcher(chooseFile(path));
        runCommand(window, QStringLiteral("Save Profile As..."));
        QCOMPARE(engine.profilePath(), path);
        QVERIFY(QFile::exists(path));
        QVERIFY(activity.contains(QStringLiteral("Profile saved as: %1").arg(path)));
    }
};

FARLISTEN_TEST_MAIN(ProfilesTest)
#include "tst_profiles.moc"
