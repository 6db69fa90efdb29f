#include "core/engine/commandline.h"
#include "gui/mainwindow.h"
#include "core/outputs/listenport.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

QStringList arguments(const QString &line)
{
    QStringList list{QStringLiteral("torv-farlisten")};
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
        QDir(MainWindow::dataFolder()).removeRecursively();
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

    void versionNamesTheCommit()
    {
        const QString text = versionText();
        QVERIFY(text.startsWith(QLatin1String("TORV Farlisten 1.03")));
        QProcess git;
        git.start(QStringLiteral(GIT_PROGRAM), {QStringLiteral("-C"), QStringLiteral(FARLISTEN_SOURCE_DIR),
                                                QStringLiteral("rev-parse"), QStringLiteral("--short"),
                                                QStringLiteral("HEAD")});
        if (!git.waitForFinished() || git.exitCode() != 0)
            QSKIP("the sources are not a git checkout");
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
        MainWindow window(StartOptions{false, false, path});
        QVERIFY(window.startFailure.isEmpty());
        QCOMPARE(window.kiwiHost, QStringLiteral("kiwi.example.org"));
        QCOMPARE(window.kiwiPort, 8074);
        QCOMPARE(window.profilePath, path);
        QVERIFY(window.bridgeListening());
        QTcpServer taken;
        QVERIFY(!taken.listen(QHostAddress::LocalHost, port));
        QVERIFY(!window.headless);
        QVERIFY(!window.probing);
        QVERIFY(window.lastBridgeError.isEmpty());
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
        QTest::newRow("an array") << QByteArray("[1, 2]") << "not valid JSON";
    }

    void badProfileIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = content.isEmpty() ? files.filePath(QStringLiteral("absent.json"))
                                               : writtenFile(QStringLiteral("bad.json"), content);
        const QString hostBefore = MainWindow().kiwiHost;
        MainWindow window(StartOptions{true, false, path});
        const QString error = window.startFailure;
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("Could not load the profile %1: ").arg(path)), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(window.kiwiHost, hostBefore);
        // A failed start connects nowhere, even when asked to, and starts
        // no bridge.
        QVERIFY(runQueuedWork());
        QVERIFY(!window.probing);
        QVERIFY(!window.bridgeListening());
    }

    void connectStartsOnceTheLoopRuns()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const QString path = writtenFile(
            QStringLiteral("kiwi.json"),
            QStringLiteral(R"({"Host": "127.0.0.1", "Port": %1, "UseProxy": false})").arg(kiwi.port()).toUtf8());
        MainWindow window(StartOptions{true, true, path});
        QVERIFY(window.startFailure.isEmpty());
        QVERIFY(window.headless);
        QVERIFY(window.autoReconnect);
        QVERIFY(!window.probing);
        QTRY_VERIFY(window.sndVerified);
    }
};

FARLISTEN_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
