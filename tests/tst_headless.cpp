// The program as a service runs it: a child process "torv-farlisten
// --headless --connect" with no display, folders of its own and a profile
// (the default one, as the service unit's own command takes it, or one named
// on the command line) that points it at a simulated receiver and a free
// bridge port. Its decodes reach a bridge client; a termination signal ends
// it with exit code 0, the session recorded and the WSJT-X UDP output
// closed; the operator's daily limit holds it back after a restart; two
// instances of the template unit run side by side in folders of their own.

#include "core/outputs/wsjtxmessage.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/bridgeclient.h"
#include "support/filecontent.h"
#include "support/sampleband.h"
#include "support/receiverlink.h"
#include "support/testenv.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <csignal>
#include <memory>

namespace {

// Up to 17.5 s until the first whole slot starts, the slot, its decoding.
constexpr int firstDecodeTimeoutMs = 60000;

// The values of a unit's lines that start with key, such as "ExecStart=".
QStringList unitValues(const QString &unitName, const QByteArray &key)
{
    QFile unit(QStringLiteral(FARLISTEN_SOURCE_DIR "/data/") + unitName);
    if (!unit.open(QIODevice::ReadOnly))
        qFatal("cannot read the unit %s", qPrintable(unitName));
    QStringList values;
    for (const QByteArray &line : unit.readAll().split('\n'))
        if (line.startsWith(key))
            values << QString::fromUtf8(line.mid(key.size()));
    return values;
}

// The arguments of a unit's ExecStart line.
QStringList unitArguments(const QString &unitName)
{
    const QStringList lines = unitValues(unitName, "ExecStart=");
    if (lines.size() != 1)
        qFatal("the unit %s has not one ExecStart line", qPrintable(unitName));
    return lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
}

QStringList serviceUnitArguments()
{
    return unitArguments(QStringLiteral("torv-farlisten.service"));
}

// A unit text with systemd's specifiers for the home folder and the
// instance name filled in.
QString withSpecifiers(QString text, const QString &home, const QString &instance)
{
    return text.replace(QLatin1String("%h"), home).replace(QLatin1String("%i"), instance);
}

// One run of the program in folders of its own.
class ProgramRun
{
public:
    QTemporaryDir home;
    QProcess process;
    quint16 bridgePort = freeLoopbackPort();
    QUdpSocket udpListener;
    QByteArray output;
    QByteArray errors;
    QString dataFolder = home.filePath(QStringLiteral("data/TORV/Farlisten"));

    ProgramRun()
    {
        udpListener.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(FARLISTEN_PROGRAM));
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { errors += process.readAllStandardError(); });
        write(QStringLiteral("config/TORV/TORV Farlisten.conf"),
              QStringLiteral("[udp]\nenabled=true\nport=%1\n").arg(udpListener.localPort()).toUtf8());
    }

    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, content);
        return path;
    }

    // Points the program at the receiver and at a bridge port.
    QByteArray profileFor(quint16 receiverPort, quint16 bridge) const
    {
        return QStringLiteral(R"({"Host": "127.0.0.1", "Port": %1, "UseProxy": false, "BridgePort": %2, "Jt9Path": "/usr/bin/jt9"})")
            .arg(receiverPort)
            .arg(bridge)
            .toUtf8();
    }

    // The startup profile, in the program's own data folder.
    void writeDefaultProfile(const QByteArray &content)
    {
        QDir().mkpath(dataFolder);
        writeFile(dataFolder + QStringLiteral("/default-profile.json"), content);
    }

    // The GUI platform the environment names; a headless run needs none.
    void usePlatform(const QString &platform)
    {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        process.setProcessEnvironment(environment);
    }

    // With a window, on the offscreen platform, when not headless.
    void startService(quint16 receiverPort, bool headless = true)
    {
        const QString profile = write(QStringLiteral("service-profile.json"), profileFor(receiverPort, bridgePort));
        QStringList arguments{QStringLiteral("--connect"), QStringLiteral("--profile"), profile};
        if (headless) {
            arguments.prepend(QStringLiteral("--headless"));
        } else {
            usePlatform(QStringLiteral("offscreen"));
        }
        process.setArguments(arguments);
        process.start();
    }

    // Exactly the command of the service unit, with the default profile
    // pointing at the receiver.
    void startAsTheUnit(quint16 receiverPort)
    {
        writeDefaultProfile(profileFor(receiverPort, bridgePort));
        process.setArguments(serviceUnitArguments());
        process.start();
    }

    // Exactly what the template unit runs for the instance, in the given
    // home folder, with the instance's profile pointing at the receiver.
    void startAsTemplateInstance(const QString &homeFolder, const QString &instance, quint16 receiverPort)
    {
        const QString unit = QStringLiteral("torv-farlisten@.service");
        QProcessEnvironment environment = process.processEnvironment();
        for (const QString &assignment : unitValues(unit, "Environment=")) {
            const QString value = withSpecifiers(assignment, homeFolder, instance);
            environment.insert(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(environment);
        QStringList arguments;
        for (const QString &argument : unitArguments(unit))
            arguments << withSpecifiers(argument, homeFolder, instance);
        const QString profile = arguments.last();
        QDir().mkpath(QFileInfo(profile).absolutePath());
        writeFile(profile, profileFor(receiverPort, bridgePort));
        dataFolder = environment.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/TORV/Farlisten");
        process.setArguments(arguments);
        process.start();
    }

    // On either channel: the activity goes to standard error in any case.
    bool said(const char *text) { return output.contains(text) || errors.contains(text); }

    QString statusLogPath() const
    {
        return dataFolder + QStringLiteral("/receiver-status-log.json");
    }

    // The type of the last WSJT-X message the program sent.
    quint32 lastUdpType()
    {
        quint32 type = 0xffffffff;
        while (udpListener.hasPendingDatagrams()) {
            QByteArray datagram(int(udpListener.pendingDatagramSize()), '\0');
            udpListener.readDatagram(datagram.data(), datagram.size());
            const Wsjtx::Incoming message = Wsjtx::readMessage(datagram);
            if (message.valid)
                type = message.type;
        }
        return type;
    }

    // Sends the signal and waits for the end; true for exit code 0.
    bool endWith(int signal)
    {
        ::kill(pid_t(process.processId()), signal);
        if (!process.waitForFinished(20000))
            return false;
        output += process.readAllStandardOutput();
        errors += process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

// The decode as a line of the decode log (ALL.TXT): the slot's date and
// time, the dial frequency of the profile's channel, the fields, the message.
QRegularExpression decodeLogLinePattern(const RemoteDecode &decode)
{
    return QRegularExpression(QStringLiteral("^\\d{6}_%1 +14\\.074 Rx FT8 +-?\\d+ +-?\\d+\\.\\d +\\d+ %2$")
                                  .arg(decode.time, QRegularExpression::escape(decode.message)),
                              QRegularExpression::MultilineOption);
}

QByteArray failure(ProgramRun &run, const QString &what)
{
    return (what + QStringLiteral("\nits output:\n") + QString::fromUtf8(run.output).right(3000)
            + QStringLiteral("\nits errors:\n") + QString::fromUtf8(run.errors).right(3000))
        .toUtf8();
}

} // namespace

class HeadlessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The service unit's own command takes the default profile; a named
    // profile's bridge port is the only one a run listens on, even when the
    // startup profile's port is taken.
    void decodesReachABridgeClient_data()
    {
        QTest::addColumn<bool>("unitCommand");
        QTest::newRow("a named profile") << false;
        QTest::newRow("the service unit's command") << true;
    }

    void decodesReachABridgeClient()
    {
        QFETCH(bool, unitCommand);
        SimulatedKiwi kiwi;
        for (int period = 0; period < 3; ++period) {
            const QByteArray audio = sampleBandAudio(period);
            if (audio.isEmpty())
                QSKIP("ft8sim could not make the sample band");
            kiwi.audio().addRecording(slotSamples(audio));
        }
        QVERIFY(kiwi.listen());
        ProgramRun run;
        QTcpServer startupPort;
        QVERIFY(startupPort.listen(QHostAddress::LocalHost));
        const QByteArray startupPortText = "127.0.0.1:" + QByteArray::number(startupPort.serverPort());
        if (unitCommand) {
            QCOMPARE(serviceUnitArguments(), (QStringList{"--headless", "--connect"}));
            run.startAsTheUnit(kiwi.port());
        } else {
            run.writeDefaultProfile(run.profileFor(kiwi.port(), startupPort.serverPort()));
            run.startService(kiwi.port());
        }
        QVERIFY2(run.process.waitForStarted(), qPrintable(run.process.errorString()));

        BridgeClient client;
        QVERIFY2(QTest::qWaitFor([&] { return run.said("Local WSJT bridge listening on 127.0.0.1:"
                                                     + QByteArray::number(run.bridgePort)); }),
                 failure(run, QStringLiteral("no bridge on the profile's port")));
        QVERIFY(client.attach(run.bridgePort));
        // The decodes' whole road is the named profile's to show; the unit's
        // command needs only to stream from the default profile's receiver.
        if (unitCommand)
            QVERIFY2(QTest::qWaitFor([&] { return run.said("REAL KIWI SND DATA VERIFIED"); }),
                     failure(run, QStringLiteral("the unit's command did not stream")));
        else
            QVERIFY2(QTest::qWaitFor([&] { return !client.decodes().isEmpty(); }, firstDecodeTimeoutMs),
                     failure(run, QStringLiteral("no decode reached the bridge client")));
        // Each decode is on standard output too, as the decode log has it,
        // once its slot's pass is done.
        for (const RemoteDecode &decode : client.decodes()) {
            const QRegularExpression line = decodeLogLinePattern(decode);
            QVERIFY2(QTest::qWaitFor([&] { return line.match(QString::fromUtf8(run.output)).hasMatch(); }),
                     failure(run, QStringLiteral("no decode log line for ") + decode.payload()));
        }
        // A headless run's activity is on standard output, once.
        QVERIFY(run.output.contains("REAL KIWI SND DATA VERIFIED at /kiwi/0/SND."));
        QVERIFY(!run.errors.contains("REAL KIWI SND DATA VERIFIED"));

        QVERIFY2(run.endWith(SIGTERM), failure(run, QStringLiteral("SIGTERM did not end it cleanly")));
        const QJsonArray sessions = statusLogSessions(run.statusLogPath());
        QCOMPARE(sessions.size(), 1);
        const QJsonObject session = sessions.first().toObject();
        QCOMPARE(session.value(QLatin1String("Port")).toInt(), int(kiwi.port()));
        // The stream ran for at least the slot that was decoded.
        QVERIFY(unitCommand || session.value(QLatin1String("DurationSeconds")).toInt() >= 15);
        QCOMPARE(run.lastUdpType(), quint32(Wsjtx::Type::Close));
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(unitCommand || !run.said(startupPortText.constData()),
                 failure(run, QStringLiteral("the startup profile's bridge port was tried")));
        QCOMPARE(run.output.count("Local WSJT bridge listening on"), 1);
    }

    // The operator's daily limit outlives a restart: the service started
    // again the same day says why and makes no attempt at the receiver.
    void dailyLimitOutlivesARestart()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const QDate day = QDateTime::currentDateTimeUtc().date();
        ProgramRun run;
        run.startAsTheUnit(kiwi.port());
        QVERIFY2(QTest::qWaitFor([&] { return run.said("REAL KIWI SND DATA VERIFIED"); }, 20000),
                 failure(run, QStringLiteral("it never streamed")));
        kiwi.stopAudio("MSG ip_limit=60%2C127.0.0.1");
        QVERIFY2(QTest::qWaitFor([&] { return run.said("Not reconnecting: the operator's daily time limit is respected."); }),
                 failure(run, QStringLiteral("the daily limit was not respected")));
        QVERIFY2(run.endWith(SIGTERM), failure(run, QStringLiteral("SIGTERM did not end it cleanly")));
        QCOMPARE(kiwi.requestedPaths().size(), 1);
        const int statusRequests = kiwi.statusRequests();

        run.output.clear();
        run.errors.clear();
        run.process.start();
        const QByteArray held = QStringLiteral("Not connecting to 127.0.0.1:%1 before the next UTC day: the "
                                               "operator's daily time limit is respected.")
                                    .arg(kiwi.port())
                                    .toUtf8();
        QVERIFY2(QTest::qWaitFor([&] { return run.said(held.constData()); }),
                 failure(run, QStringLiteral("the restarted service did not hold back")));
        QVERIFY2(run.endWith(SIGTERM), failure(run, QStringLiteral("SIGTERM did not end it cleanly")));
        if (QDateTime::currentDateTimeUtc().date() != day)
            QSKIP("the UTC day changed during the test");
        QCOMPARE(kiwi.requestedPaths().size(), 1);
        QCOMPARE(kiwi.statusRequests(), statusRequests);
        QVERIFY(!run.said("Native Kiwi connection requested"));
    }

    // Instances of the template unit in one home folder run side by side:
    // each reads the profile its name names and keeps its session in a data
    // folder of its own, apart from the window's.
    void templateInstancesRunSideBySide()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        ProgramRun first;
        ProgramRun second;
        const QString home = first.home.path();
        first.startAsTemplateInstance(home, QStringLiteral("40m-receivers"), kiwi.port());
        second.startAsTemplateInstance(home, QStringLiteral("20m-receivers"), kiwi.port());
        for (ProgramRun *run : {&first, &second})
            QVERIFY2(QTest::qWaitFor([&] { return run->said("REAL KIWI SND DATA VERIFIED"); }, 20000),
                     failure(*run, QStringLiteral("an instance never streamed")));
        for (ProgramRun *run : {&first, &second}) {
            QVERIFY2(run->endWith(SIGTERM), failure(*run, QStringLiteral("SIGTERM did not end it cleanly")));
            QCOMPARE(statusLogSessions(run->statusLogPath()).size(), 1);
        }
        QVERIFY(first.dataFolder != second.dataFolder);
        QVERIFY(first.dataFolder.contains(QLatin1String("40m-receivers")));
        QVERIFY(!QFile::exists(home + QStringLiteral("/.local/share/TORV/Farlisten/receiver-status-log.json")));
    }

    // A headless run needs no GUI platform: one the environment names that
    // does not exist, with no display, does not stop it.
    void signalEndsItCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("headless");
        QTest::addColumn<QString>("platform");
        QTest::newRow("SIGTERM") << SIGTERM << true << QString();
        QTest::newRow("SIGINT") << SIGINT << true << QString();
        QTest::newRow("SIGHUP") << SIGHUP << true << QString();
        QTest::newRow("SIGTERM, with a window") << SIGTERM << false << QString();
        QTest::newRow("SIGTERM, a platform that does not exist") << SIGTERM << true << "nowhere";
    }

    void signalEndsItCleanly()
    {
        QFETCH(int, signal);
        QFETCH(bool, headless);
        QFETCH(QString, platform);
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        ProgramRun run;
        if (!platform.isEmpty())
            run.usePlatform(platform);
        run.startService(kiwi.port(), headless);
        QVERIFY2(QTest::qWaitFor([&] { return run.said("REAL KIWI SND DATA VERIFIED"); }, 20000),
                 failure(run, QStringLiteral("it never streamed")));
        QVERIFY2(run.endWith(signal), failure(run, QStringLiteral("the signal did not end it cleanly")));
        QCOMPARE(statusLogSessions(run.statusLogPath()).size(), 1);
        QCOMPARE(run.lastUdpType(), quint32(Wsjtx::Type::Close));
        QVERIFY(run.said("Local WSJT bridge stopped."));
    }

    void answersTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "TORV Farlisten 1.03" << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--headless" << QString();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString() << "Unknown option 'bogus'.";
        QTest::newRow("bad profile") << QStringList{"--headless", "--profile", "/nonexistent/profile.json"} << 1
                                     << QString() << "Could not load the profile /nonexistent/profile.json: ";
    }

    void answersTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(QString, error);
        ProgramRun run;
        run.process.setArguments(arguments);
        run.process.start();
        QVERIFY(run.process.waitForFinished(20000));
        QTEST(run.process.exitCode(), "exitCode");
        run.output += run.process.readAllStandardOutput();
        run.errors += run.process.readAllStandardError();
        const QString standardError = QString::fromUtf8(run.errors);
        if (!output.isEmpty())
            QVERIFY2(run.output.contains(output.toUtf8()), run.output.constData());
        if (!error.isEmpty())
            QVERIFY2(standardError.contains(error), qPrintable(standardError));
    }
};

FARLISTEN_TEST_MAIN(HeadlessTest)
#include "tst_headless.moc"
