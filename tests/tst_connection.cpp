#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/manualclock.h"
#include "support/profilefile.h"
#include "support/receiverlink.h"
#include "support/simulatedstream.h"
#include "support/spytexts.h"
#include "support/testenv.h"
#include "support/windowrun.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

// The whole status line is compared, so a test using these texts also fails if the bridge connects
// or a decode is counted along the way.
const QString statusConnected = QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 0");
const QString statusDisconnected = QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0");

// Spells out the expected path, endpoint(2) being "/kiwi/2/SND", so that the tests do not take it
// from the window's own list.
QString endpoint(int number)
{
    return QStringLiteral("/kiwi/%1/SND").arg(number);
}

// The activity lines that tell how the probe went.
QStringList probeLines(const ActivityCapture &activity)
{
    QStringList lines;
    // The lines keep their log order, so comparing the result with a full list checks the order
    // and also that no further probe line was written. Lines such as "Kiwi WebSocket error" and
    // "Kiwi WebSocket open" match none of the prefixes and are left out.
    for (const QString &line : activity.lines())
        if (line.startsWith(QLatin1String("Kiwi WebSocket probe")) || line.startsWith(QLatin1String("No verified"))
            || line.startsWith(QLatin1String("REAL KIWI")))
            lines << line;
    return lines;
}

// A windowed run pointed at a receiver; shown holds the texts the receiver
// dialog's connection label has shown.
struct PointedRun : WindowRun
{
    QSignalSpy shown{&channel(), &ReceiverChannel::statusTextChanged};

    explicit PointedRun(quint16 port) { pointAt(engine(), port); }
    QString label() const { return lastSpyText(shown); }
};

} // namespace

class ConnectionTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = 0;

private Q_SLOTS:
    void init()
    {
        Timings::current() = Timings();
        Clock::setSource({});
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    // Runs after a failed test too. It also drops a clock source that captured this object, so
    // none is left behind when the object is destroyed.
    void cleanup() { init(); }

    void startsAtRest()
    {
        PointedRun run(freeLoopbackPort());
        QCOMPARE(run.channel().state(), LinkState::Idle);
        QVERIFY(linkAtRest(run.engine()));
        QCOMPARE(run.channel().statusText(), QStringLiteral("Disconnected"));
    }

    void probeMovesPastClosedUnansweredAndSilentPaths()
    {
        // Short enough to keep the test quick, long enough for a loaded machine
        // to open a loopback WebSocket within them.
        Timings::current().link.openTimeoutMs = 1500;
        Timings::current().link.firstSndTimeoutMs = 1500;
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(endpoint(0), Path::CloseAtOnce);
        kiwi.setPathBehaviour(endpoint(1), Path::NeverAnswer);
        kiwi.setPathBehaviour(endpoint(2), Path::StaySilent);
        QVERIFY(kiwi.listen());
        PointedRun run(kiwi.port());
        ActivityCapture activity;

        run.engine().connectChannels(true);
        QTRY_VERIFY_WITH_TIMEOUT(run.channel().streaming(), 30000);
        const QString url = QStringLiteral("Kiwi WebSocket probe trying: ws://127.0.0.1:%1").arg(kiwi.port());
        QCOMPARE(probeLines(activity),
                 (QStringList{url + endpoint(0), url + endpoint(1),
                              QStringLiteral("No verified SND data at /kiwi/1/SND; trying next endpoint."),
                              url + endpoint(2),
                              QStringLiteral("No verified SND data at /kiwi/2/SND; trying next endpoint."),
                              url + endpoint(3), QStringLiteral("REAL KIWI SND DATA VERIFIED at /kiwi/3/SND.")}));
        QCOMPARE(kiwi.requestedPaths(), (QStringList{endpoint(0), endpoint(1), endpoint(2), endpoint(3)}));
        QCOMPARE(run.channel().counters().endpointPath, endpoint(3));
        QCOMPARE(run.statusLine(), statusConnected);
        QVERIFY2(run.label().startsWith(QStringLiteral("Connected — 14.074000 MHz\nEndpoint: /kiwi/3/SND\nSND: ")),
                 qPrintable(run.label()));
    }

    // Nobody listens: each path's socket error is logged, and the failure
    // names the cause the sockets gave.
    void probeFailsAfterTheFourthPath()
    {
        Timings::current().link.openTimeoutMs = 1500;
        PointedRun run(freeLoopbackPort());
        ActivityCapture activity;
        run.engine().connectChannels(true);
        QTRY_COMPARE_WITH_TIMEOUT(run.label(),
                                  QStringLiteral("Failed — no Kiwi SND endpoint produced data (connection refused)"),
                                  30000);
        QVERIFY(activity.contains(
            QStringLiteral("Kiwi WebSocket probe failed for all tested endpoints (connection refused).")));
        QCOMPARE(activity.lines().filter(QStringLiteral("Kiwi WebSocket probe trying")).size(), 4);
        for (int path = 0; path < 4; ++path)
            QVERIFY(!activity.lines().filter(QStringLiteral("Kiwi WebSocket error at %1: ").arg(endpoint(path))).isEmpty());
        QVERIFY(!run.channel().probing());
        QVERIFY(linkAtRest(run.engine()));
        QCOMPARE(run.channel().statusText(), QStringLiteral("Disconnected"));
        QCOMPARE(run.statusLine(), statusDisconnected);
    }

    void connectionTextsFollowTheStates()
    {
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(endpoint(0), Path::NeverAnswer);
        QVERIFY(kiwi.listen());
        PointedRun run(kiwi.port());
        ReceiverChannel &channel = run.channel();
        ActivityCapture activity;

        // Requested: the status request comes before any socket.
        run.engine().connectChannels(true);
        QCOMPARE(run.label(), QStringLiteral("Connecting — 14.074000 MHz"));
        QCOMPARE(channel.statusText(),
                 QStringLiteral("Connecting — 14.074000 MHz\nEndpoint: --\nNo verified SND data yet."));
        QCOMPARE(channel.state(), LinkState::Opening);
        QVERIFY(channel.probing() && kiwi.requestedPaths().isEmpty());
        // Opening.
        QTRY_COMPARE(run.label(), QStringLiteral("Connecting — trying /kiwi/0/SND"));
        QCOMPARE(run.statusLine(), statusDisconnected);
        QTRY_COMPARE(kiwi.requestedPaths().size(), 1);
        // Idle.
        run.engine().disconnectChannels(true);
        QCOMPARE(run.label(), QStringLiteral("Disconnected"));
        QVERIFY(activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
        QCOMPARE(channel.state(), LinkState::Idle);
        QVERIFY(linkAtRest(run.engine()));

        // Awaiting SND.
        kiwi.setPathBehaviour(endpoint(0), Path::StaySilent);
        run.engine().connectChannels(true);
        QTRY_COMPARE(run.label(), QStringLiteral("WebSocket open — waiting for SND at /kiwi/0/SND"));
        QCOMPARE(channel.state(), LinkState::AwaitingSnd);
        QCOMPARE(run.statusLine(), statusDisconnected);
        run.engine().disconnectChannels(false);
        QCOMPARE(recordedSessions(), 0);

        // Streaming.
        kiwi.setPathBehaviour(endpoint(0), Path::Answer);
        run.engine().connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        QVERIFY(run.label().startsWith(QStringLiteral("Connected — 14.074000 MHz\nEndpoint: /kiwi/0/SND\n")));
        QCOMPARE(run.statusLine(), statusConnected);

        // Ended by the receiver.
        activity.clear();
        kiwi.closeStreams();
        QTRY_COMPARE(run.label(), QStringLiteral("Disconnected — verified SND stream ended"));
        QVERIFY(activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
        QCOMPARE(recordedSessions(), 1);
        QCOMPARE(channel.state(), LinkState::Ended);
        QVERIFY(!channel.probing() && !channel.streaming());
        QCOMPARE(run.statusLine(), statusDisconnected);
        QVERIFY(linkAtRest(run.engine()));
        QCOMPARE(kiwi.requestedPaths().size(), 3);
    }

    void sevenCommandsInOrder()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        QList<ChannelConfig> channels = engine.channelConfigs();
        channels.first().frequencyMhz = 7.074;
        engine.setChannels(channels);
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY(engine.channels().first()->streaming());
        const QStringList expected{
            QStringLiteral("SET auth t=kiwi p="),
            QStringLiteral("SET ident_user=TORV_Farlisten"),
            QStringLiteral("SET keepalive"),
            QStringLiteral("SET AR OK in=12000 out=12000"),
            QStringLiteral("SET compression=1"),
            QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=7074.000"),
            QStringLiteral("SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50"),
        };
        QCOMPARE(kiwi.commandTexts(endpoint(0)).mid(0, 7), expected);
        QStringList sent;
        for (const QString &command : expected)
            sent << QStringLiteral("Kiwi WS sent: ") + command;
        QCOMPARE(activity.lines().filter(QStringLiteral("Kiwi WS sent: ")), sent);
        QCOMPARE(activity.lines().first(),
                 QStringLiteral("Native Kiwi connection requested: 127.0.0.1:%1, 7.074000 MHz.").arg(kiwi.port()));
        QVERIFY(activity.contains(QStringLiteral("Kiwi WebSocket open: /kiwi/0/SND. Waiting for real SND data.")));
    }

    void keepaliveAtMostOncePerFiveSeconds()
    {
        fakeNow = quarterMinuteMs + 1000;
        Clock::setSource([this] { return fakeNow; });
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        engine.connectChannels(true);
        QTRY_COMPARE(kiwi.commandTexts().size(), 7);
        const qint64 start = fakeNow;
        QVERIFY(runStreamUntil(kiwi, *engine.channels().first(), fakeNow, start + 12000, 250));
        // The first SND frame (at 250 ms) always sends one, then one each
        // time more than 4999 ms have passed. The receiver reads each one
        // by the end of the step after the one it was sent in.
        QTRY_COMPARE(kiwi.commandTexts().count(QStringLiteral("SET keepalive")), 1 + 3);
        QList<qint64> keepalives;
        for (const SimulatedKiwi::ReceivedCommand &command : kiwi.receivedCommands())
            if (command.text == QLatin1String("SET keepalive"))
                keepalives << command.atMs - start;
        const QList<qint64> sentAt{250, 5250, 10250};
        for (int i = 0; i < sentAt.size(); ++i) {
            const qint64 late = keepalives.at(i + 1) - sentAt.at(i);
            QVERIFY2(late >= 0 && late <= 250, qPrintable(QString::number(keepalives.at(i + 1))));
        }
    }

    void newRequestRecordsTheRunningSession()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming() && channel.session());

        ActivityCapture activity;
        engine.connectChannels(true);
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!channel.session());
        const LinkCounters counters = channel.counters();
        QCOMPARE(counters.rxFrames + counters.rxBytes + counters.sndFrames + counters.otherFrames, qint64(0));
        QVERIFY(counters.endpointPath.isEmpty());
        QVERIFY(!activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
        QTRY_VERIFY(channel.streaming());
        QCOMPARE(kiwi.requestedPaths(), (QStringList{endpoint(0), endpoint(0)}));
    }

    void disconnectBeforeTheFirstAttempt()
    {
        Timings::current().keyringWaitMs = 100;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        ActivityCapture activity;
        engine.connectChannels(true);
        engine.disconnectChannels(true);
        // The password read, the one step still to come, has answered or given up.
        QVERIFY(waitPastTimers(Timings::current().keyringWaitMs));
        QVERIFY(linkAtRest(engine));
        QVERIFY(kiwi.requestedPaths().isEmpty());
        QCOMPARE(kiwi.statusRequests(), 0);
        QVERIFY(activity.lines().filter(QStringLiteral("probe trying")).isEmpty());
    }

    void twoRequestsInOneTurnMakeOneAttempt()
    {
        Timings::current().keyringWaitMs = 100;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        // Both password reads have answered or given up, and only one status
        // request went out whose answer could start an attempt.
        QVERIFY(waitPastTimers(Timings::current().keyringWaitMs));
        QVERIFY(runQueuedWork());
        QCOMPARE(kiwi.statusRequests(), 1);
        QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
        QCOMPARE(channel.counters().endpointPath, endpoint(0));
    }

    void stalledStreamEnds()
    {
        Timings::current().link.stallTimeoutMs = 1500;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        PointedRun run(kiwi.port());
        ReceiverChannel &channel = run.channel();
        run.engine().connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        // Audio that keeps coming keeps the stream: frames for one and a half
        // stall time-outs arrive (12 samples a millisecond), and it still runs.
        const qint64 framesPastStall = channel.counters().sndFrames
                                       + 3 * Timings::current().link.stallTimeoutMs * 12 / (2 * SndProducer::samplesPerFrame);
        QTRY_VERIFY_WITH_TIMEOUT(channel.counters().sndFrames > framesPastStall, 10000);
        QVERIFY(channel.streaming());

        ActivityCapture activity;
        kiwi.stopAudio(QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(activity.contains(QStringLiteral("Kiwi SND stream stalled: no audio for 20 s.")), 5000);
        QCOMPARE(activity.lines().filter(QStringLiteral("Kiwi SND stream stalled")).size(), 1);
        QVERIFY(activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
        QCOMPARE(run.label(), QStringLiteral("Disconnected — verified SND stream ended"));
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!channel.probing() && !channel.streaming());
        QCOMPARE(run.statusLine(), statusDisconnected);
        QTRY_COMPARE(kiwi.openClients(), 0);
        QVERIFY(linkAtRest(run.engine()));
        QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
    }

    // A receiver may send at most 1 MiB in one frame or message; one that
    // sends more is dropped, and its session recorded as when it closes.
    void oversizedMessageDropsTheReceiver_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("dropped");
        // The brackets keep the shift apart from the streaming operator. The two sizes are 1048576
        // and 1048577 bytes, so the rows sit on either side of the limit.
        QTest::newRow("1 MiB") << (1 << 20) << false;
        QTest::newRow("1 MiB and a byte") << (1 << 20) + 1 << true;
    }

    void oversizedMessageDropsTheReceiver()
    {
        QFETCH(int, size);
        QFETCH(bool, dropped);
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        ActivityCapture activity;
        const qint64 others = channel.counters().otherFrames;
        kiwi.sendBinary(QByteArray("MSG big=") + QByteArray(size - 8, 'x'));
        if (!dropped) {
            QTRY_COMPARE(channel.counters().otherFrames, others + 1);
            QCOMPARE(channel.counters().lastFrameSize, size);
            // Audio the receiver sends after it still comes on the same socket.
            const qint64 frames = channel.counters().sndFrames;
            QTRY_VERIFY(channel.counters().sndFrames > frames);
            QVERIFY(channel.streaming());
            QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
            return;
        }
        QTRY_COMPARE(channel.state(), LinkState::Ended);
        QCOMPARE(channel.counters().otherFrames, others);
        QCOMPARE(activity.lines().filter(QStringLiteral("more than 1 MiB")),
                 QStringList{QStringLiteral("Kiwi receiver dropped: it sent more than 1 MiB at once at /kiwi/0/SND.")});
        QVERIFY(activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!channel.probing() && !channel.streaming() && !channel.session());
        QTRY_COMPARE(kiwi.openClients(), 0);
        QVERIFY(linkAtRest(engine));
        QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
    }

    // The error text of a refused upgrade quotes the server's reason, which
    // reaches the log as peer text.
    void refusedUpgradeLogsThePeerTextSafely()
    {
        SimulatedKiwi kiwi;
        kiwi.setNotOnline(true, "Not \x1b]0;owned\x07 Found");
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY_WITH_TIMEOUT(activity.lines().filter(QStringLiteral("Kiwi WebSocket error at")).size() > 0, 10000);
        for (const QString &line : activity.lines())
            QVERIFY2(!line.contains(QLatin1Char('\x1b')) && !line.contains(QLatin1Char('\x07')), qPrintable(line));
        QVERIFY2(activity.lines().filter(QStringLiteral("404 (Not \\u001B]0;owned\\u0007 Found)")).size() > 0,
                 qPrintable(activity.lines().join(QLatin1Char('\n'))));
    }

    // Frames of three bytes that read "SND" carry no audio: a path that
    // sends only them is given up, and they do not keep a stream alive.
    void threeByteFramesAreNoAudio()
    {
        Timings::current().link.firstSndTimeoutMs = 500;
        Timings::current().link.stallTimeoutMs = 1000;
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(endpoint(0), Path::StaySilent);
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        QTimer shortFrames;
        connect(&shortFrames, &QTimer::timeout, &kiwi, [&kiwi] { kiwi.sendBinary("SND"); });
        shortFrames.start(50);
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        QCOMPARE(channel.counters().endpointPath, endpoint(1));
        QVERIFY(activity.contains(QStringLiteral("No verified SND data at /kiwi/0/SND; trying next endpoint.")));
        QCOMPARE(probeLines(activity).filter(QStringLiteral("VERIFIED")),
                 QStringList{QStringLiteral("REAL KIWI SND DATA VERIFIED at /kiwi/1/SND.")});

        kiwi.stopAudio(QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(activity.contains(QStringLiteral("Kiwi SND stream stalled: no audio for 20 s.")), 5000);
        QVERIFY(channel.counters().otherFrames > 20);
        QCOMPARE(recordedSessions(), 1);
    }

    void endingTheRunRecordsTheSession()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        ActivityCapture activity;
        {
            PointedRun run(kiwi.port());
            run.engine().connectChannels(true);
            QTRY_VERIFY(run.channel().session());
        }
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
        QTRY_COMPARE(kiwi.openClients(), 0);
    }
};

FARLISTEN_TEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
