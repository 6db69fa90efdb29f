#include "core/engine/commandline.h"
#include "core/engine/engine.h"
#include "core/outputs/bridgeserver.h"
#include "core/outputs/listenport.h"
#include "core/store/datapaths.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/testenv.h"
#include "support/profilefile.h"
#include "support/receiverlink.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// Builds the list as a program receives it, with the program name first. The line is cut at each
// single space, so "--headless --connect" gives three entries, and a value that itself holds a
// space cannot be expressed in a row.
QStringList arguments(const QString &line)
{
    QStringList list{QStringLiteral("torv-farlisten")};
    // Splitting an empty string yields one empty entry rather than none, so without this test the
    // "nothing" row would pass an extra, empty argument.
    if (!line.isEmpty())
        list << line.split(QLatin1Char(' '));
    return list;
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

    QTemporaryDir files;
    // The startup profile's bridge port.
    quint16 startupBridgePort = 0;

    QString writtenFile(const QString &name, const QByteArray &content)
    {
        const QString path = files.filePath(name);
        writeFile(path, content);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        QDir(DataPaths::dataFolder()).removeRecursively();
        startupBridgePort = writeProfileWithFreeBridgePort();
    }

    void readsTheOptions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("headless");
        QTest::addColumn<QString>("profile");
        QTest::newRow("nothing") << QString() << false << false << QString();
        QTest::newRow("connect") << "--connect" << true << false << QString();
        QTest::newRow("headless") << "--headless" << false << true << QString();
        QTest::newRow("service") << "--headless --connect" << true << true << QString();
        QTest::newRow("profile") << "--profile /tmp/a.json --connect" << true << false << "/tmp/a.json";
        QTest::newRow("profile with =") << "--profile=/tmp/b.json" << false << false << "/tmp/b.json";
        // Qt's own options stay the application object's, as they always were.
        QTest::newRow("Qt's options") << "-platform offscreen --connect -style fusion -reverse"
                                      << true << false << QString();
        // The value "offscreen" must be consumed along with its option. Left over, it would be a
        // stray argument, which gives exit code 2 as in the "extra" row of the next test.
        QTest::newRow("Qt's option with two dashes") << "--platform offscreen --headless"
                                                     << false << true << QString();
    }

    void readsTheOptions()
    {
        QFETCH(QString, line);
        const CommandLine read = parseCommandLine(arguments(line));
        QVERIFY(read.run);
        QCOMPARE(read.exitCode, 0);
        QVERIFY(read.standardOutput.isEmpty() && read.standardError.isEmpty());
        QTEST(read.options.connect, "connect");
        QTEST(read.options.headless, "headless");
        QTEST(read.options.profilePath, "profile");
    }

    void answersWithoutRunning_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("help") << "--help" << 0 << "--headless" << QString();
        QTest::newRow("help names --channel") << "--help" << 0 << "--channel <HOST:PORT,MHZ[,MODE]>" << QString();
        QTest::newRow("-h") << "-h --connect" << 0 << "--profile <file>" << QString();
        QTest::newRow("version") << "--version" << 0 << "TORV Farlisten 1.03" << QString();
        QTest::newRow("unknown option") << "--connect --bogus" << 2 << QString() << "Unknown option 'bogus'.";
        QTest::newRow("profile without file") << "--profile" << 2 << QString() << "Missing value after '--profile'.";
        QTest::newRow("stray argument") << "extra" << 2 << QString() << "Unexpected argument: extra";
        QTest::newRow("unknown single-dash option") << "-x" << 2 << QString() << "Unknown option 'x'.";
    }

    void answersWithoutRunning()
    {
        QFETCH(QString, line);
        QFETCH(QString, output);
        QFETCH(QString, error);
        const CommandLine read = parseCommandLine(arguments(line));
        QVERIFY(!read.run);
        QTEST(read.exitCode, "exitCode");
        if (output.isEmpty()) {
            QVERIFY(read.standardOutput.isEmpty());
        } else {
            QVERIFY2(read.standardOutput.contains(output), qPrintable(read.standardOutput));
            QVERIFY(read.standardError.isEmpty());
        }
        if (!error.isEmpty()) {
            QVERIFY2(read.standardError.startsWith(error), qPrintable(read.standardError));
            // A mistake is followed by the help.
            QVERIFY(read.standardError.contains(QLatin1String("--headless")));
        }
    }

    // Each --channel is one channel of the run, in order; the profile's
    // channels give way to them.
    void readsTheChannels_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("one") << "--channel rx.example.org:8074,14.074" << QStringList{"rx.example.org 8074 14.074 FT8"};
        QTest::newRow("FT4, and FT8 named") << "--channel rx.example.org:8073,7.0475,FT4 --channel=127.0.0.1:80,10.136,FT8"
                                            << QStringList{"rx.example.org 8073 7.0475 FT4", "127.0.0.1 80 10.136 FT8"};
        QTest::newRow("the mode in lower case") << "--channel rx:1,21.140,ft4" << QStringList{"rx 1 21.14 FT4"};
        QTest::newRow("with --connect") << "--connect --channel rx:65535,28.074" << QStringList{"rx 65535 28.074 FT8"};
    }

    void readsTheChannels()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, channels);
        const CommandLine read = parseCommandLine(arguments(line));
        QVERIFY2(read.run, qPrintable(read.standardError));
        QCOMPARE(read.exitCode, 0);
        const auto described = [](const QList<ChannelConfig> &configs) {
            QStringList texts;
            for (const ChannelConfig &config : configs)
                texts << QStringLiteral("%1 %2 %3 %4")
                             .arg(config.host)
                             .arg(config.port)
                             .arg(config.frequencyMhz)
                             .arg(Modes::name(config.mode));
            return texts;
        };
        QCOMPARE(described(read.options.channels), channels);

        StartOptions options = read.options;
        options.connect = false;
        Engine engine;
        QString failure;
        QVERIFY2(engine.start(options, &failure), qPrintable(failure));
        QCOMPARE(described(engine.channelConfigs()), channels);
    }

    void refusesABadChannel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        const QString receiver = QStringLiteral("the receiver must be HOST:PORT with a port from 1 to 65535");
        QTest::newRow("port 0") << "rx:0,14.074" << receiver;
        QTest::newRow("port too high") << "rx:65536,14.074" << receiver;
        QTest::newRow("no port") << "rx,14.074" << receiver;
        QTest::newRow("port not a number") << "rx:80a,14.074" << receiver;
        QTest::newRow("no host") << ":8073,14.074" << receiver;
        QTest::newRow("frequency not a number") << "rx:8073,fourteen" << "the frequency must be in MHz, such as 14.074";
        QTest::newRow("frequency zero") << "rx:8073,0" << "the frequency must be in MHz, such as 14.074";
        QTest::newRow("unknown mode") << "rx:8073,14.074,JT65" << "the mode must be FT8 or FT4";
        QTest::newRow("no frequency") << "rx:8073" << "two or three parts separated by commas";
        QTest::newRow("four parts") << "rx:8073,14.074,FT8,x" << "two or three parts separated by commas";
    }

    void refusesABadChannel()
    {
        QFETCH(QString, value);
        QFETCH(QString, reason);
        const CommandLine read = parseCommandLine(arguments(QStringLiteral("--connect --channel ") + value));
        QVERIFY(!read.run);
        QCOMPARE(read.exitCode, 2);
        QVERIFY(read.standardOutput.isEmpty());
        QCOMPARE(read.standardError,
                 QStringLiteral("--channel %1: %2 (expected HOST:PORT,MHZ[,MODE])\n").arg(value, reason));
    }

    void versionNamesTheCommit()
    {
        const QString text = versionText();
        QVERIFY(text.startsWith(QLatin1String("TORV Farlisten 1.03")));
        QProcess git;
        git.start(QStringLiteral(GIT_PROGRAM), {QStringLiteral("-C"), QStringLiteral(FARLISTEN_SOURCE_DIR),
                                                QStringLiteral("rev-parse"), QStringLiteral("--short"),
                                                QStringLiteral("HEAD")});
        // waitForFinished() also returns false when git could not be started, so a machine without
        // git skips the test just as a source folder without a repository does.
        if (!git.waitForFinished() || git.exitCode() != 0)
            QSKIP("the sources are not a git checkout");
        // HEAD is read when the test runs, so a version text naming another commit fails. The trim
        // removes git's trailing newline, which would otherwise end up before the closing bracket.
        const QString head = QString::fromLatin1(git.readAllStandardOutput().trimmed());
        QVERIFY2(text.endsWith(QStringLiteral(" (commit %1)").arg(head)), qPrintable(text));
    }

    // The named profile comes after the startup one; its bridge port is the
    // one the bridge listens on, and the only one it tries: the startup
    // profile's may belong to another run.
    void profileIsLoadedAfterTheStartupOne()
    {
        const quint16 port = freeLoopbackPort();
        const QString path = writtenFile(
            QStringLiteral("named.json"),
            QStringLiteral(R"({"Host": "kiwi.example.org", "Port": 8074, "BridgePort": %1})").arg(port).toUtf8());
        QTcpServer otherRun;
        QVERIFY(otherRun.listen(QHostAddress::LocalHost, startupBridgePort));
        ActivityCapture activity;
        Engine engine;
        QString failure;
        QVERIFY2(engine.start(StartOptions{false, false, path, {}}, &failure), qPrintable(failure));
        QCOMPARE(engine.channelConfigs().first().host, QStringLiteral("kiwi.example.org"));
        QCOMPARE(engine.channelConfigs().first().port, 8074);
        QCOMPARE(engine.profilePath(), path);
        QVERIFY(engine.bridge()->isListening());
        QTcpServer taken;
        QVERIFY(!taken.listen(QHostAddress::LocalHost, port));
        QVERIFY(!engine.headless());
        QVERIFY(!engine.channels().first()->probing());
        QVERIFY(engine.bridge()->lastError().isEmpty());
        const QString startupAddress = QStringLiteral("127.0.0.1:%1").arg(startupBridgePort);
        QVERIFY2(activity.lines().filter(startupAddress).isEmpty(), qPrintable(activity.lines().join('\n')));
        QCOMPARE(activity.lines().filter(QStringLiteral("Local WSJT bridge listening on 127.0.0.1:%1.").arg(port)).size(), 1);
    }

    void badProfileIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "No such file";
        QTest::newRow("not JSON") << QByteArray("{\"Host\": ") << "not valid JSON";
        // Only a profile is taken for one.
        QTest::newRow("an array") << QByteArray("[1, 2]") << "Not a profile: ";
    }

    void badProfileIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = content.isEmpty() ? files.filePath(QStringLiteral("absent.json"))
                                               : writtenFile(QStringLiteral("bad.json"), content);
        QString hostBefore;
        {
            Engine plain;
            QString failure;
            QVERIFY(plain.start(StartOptions(), &failure));
            hostBefore = plain.channelConfigs().first().host;
        }
        Engine engine;
        QString error;
        QVERIFY(!engine.start(StartOptions{true, false, path, {}}, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Could not load the profile %1: ").arg(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(engine.channelConfigs().first().host, hostBefore);
        // A failed start connects nowhere, even when asked to, and starts
        // no bridge.
        QVERIFY(linkAtRest(engine));
        QVERIFY(!engine.bridge()->isListening());
    }

    void connectStartsOnceTheLoopRuns()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const QString path = writtenFile(
            QStringLiteral("kiwi.json"),
            QStringLiteral(R"({"Host": "127.0.0.1", "Port": %1, "UseProxy": false})").arg(kiwi.port()).toUtf8());
        Engine engine;
        QString failure;
        QVERIFY2(engine.start(StartOptions{true, true, path, {}}, &failure), qPrintable(failure));
        QVERIFY(engine.headless());
        QVERIFY(engine.autoReconnect());
        ReceiverChannel &channel = *engine.channels().first();
        QVERIFY(!channel.probing());
        QTRY_VERIFY(channel.streaming());
    }
};

FARLISTEN_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
