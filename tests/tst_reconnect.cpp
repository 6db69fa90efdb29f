// Automatic reconnection against the simulated receiver, with the waits cut
// to a thousandth: a stream that ends or a probe that fails is tried again
// after its planned wait and streams again; Disconnect and a new request
// cancel a planned attempt; fail-over moves on to the next good receiver.

#include "core/base/clock.h"
#include "core/base/settingsstore.h"
#include "core/base/timings.h"
#include "core/engine/engine.h"
#include "core/link/linkstate.h"
#include "core/link/reconnectpolicy.h"
#include "core/link/receiverstop.h"
#include "core/store/datapaths.h"
#include "core/store/goodreceiverfile.h"
#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/manualclock.h"
#include "support/menucommand.h"
#include "support/profilefile.h"
#include "support/receiverdialogview.h"
#include "support/receiverlink.h"
#include "support/simulatedstream.h"
#include "support/spytexts.h"
#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

// "<cause> — reconnecting in m:ss to host:port (attempt K)."
const QRegularExpression plannedLine(
    QStringLiteral("^.+ \u2014 reconnecting in (\\d+):(\\d\\d) to 127\\.0\\.0\\.1:(\\d+) \\(attempt (\\d+)\\)\\.$"));

// The attempt numbers of the planned reconnections, in order; to the
// receiver on port, or to any when port is 0.
QList<int> plannedAttempts(const ActivityCapture &activity, quint16 port = 0)
{
    QList<int> attempts;
    for (const QString &line : activity.lines()) {
        const QRegularExpressionMatch match = plannedLine.match(line);
        if (match.hasMatch() && (port == 0 || match.captured(3).toInt() == port))
            attempts << match.captured(4).toInt();
    }
    return attempts;
}

int reconnectLines(const ActivityCapture &activity)
{
    return int(plannedAttempts(activity).size());
}

// The time left that a planned reconnection's status shows, in seconds;
// -1 for a text that shows none.
int shownSeconds(const QString &status)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(" \u2014 reconnecting in (\\d+):(\\d\\d)$")).match(status);
    return match.hasMatch() ? match.captured(1).toInt() * 60 + match.captured(2).toInt() : -1;
}

void writeGoodReceivers(const QList<quint16> &ports)
{
    QJsonArray entries;
    for (quint16 port : ports)
        entries.append(goodReceiverRecord(QStringLiteral("127.0.0.1"), port, 14.074, 5,
                                          QDateTime::currentDateTimeUtc()));
    QDir().mkpath(DataPaths::dataFolder());
    writeFile(DataPaths::goodReceivers(), goodReceiversJson(entries));
}

const QString stopsKey = QStringLiteral("receiver/stops");

// The stop kept for the receiver, as the next run reads it.
std::optional<ReceiverStop> keptStop(quint16 port)
{
    return holdingStop(readSetting(stopsKey).toStringList(), receiverKey(QStringLiteral("127.0.0.1"), port),
                       QDateTime::currentDateTimeUtc());
}

// The stop an earlier run kept for the receiver, made now.
void keepStopOfAnEarlierRun(quint16 port, Refusal cause = Refusal::DailyLimit)
{
    const ReceiverStop stop{receiverKey(QStringLiteral("127.0.0.1"), port), cause,
                            QDateTime::currentDateTimeUtc()};
    writeSetting(stopsKey, withStop(readSetting(stopsKey).toStringList(), stop));
}

// A run with automatic reconnection on, pointed at a simulated receiver.
struct ReconnectingRun
{
    SimulatedKiwi kiwi;
    Engine engine;

    bool prepare()
    {
        if (!kiwi.listen() || !startPointedAt(engine, kiwi.port()))
            return false;
        engine.setAutoReconnect(true);
        return true;
    }
    // Prepared and streaming.
    bool start()
    {
        if (!prepare())
            return false;
        engine.connectChannels(true);
        return QTest::qWaitFor([this] { return channel().streaming(); });
    }
    ReceiverChannel &channel() const { return *engine.channels().first(); }
    // Waits until the stream has run long enough to start the back-off afresh.
    bool runSteadily() const
    {
        const qint64 steadyMs = qint64(steadyStreamMs * Timings::current().link.reconnectWaitScale);
        return QTest::qWaitFor([this, steadyMs] {
            const std::optional<ReceiverSession> session = channel().session();
            return session && Clock::nowMs() - session->startMs >= steadyMs;
        });
    }
};

// A run with automatic reconnection on, streaming from a simulated receiver
// on the program clock, which stands at clockMs from the start on.
struct ProgramClockRun
{
    SimulatedKiwi kiwi;
    Engine engine;

    ~ProgramClockRun() { Clock::setSource({}); }

    bool prepare(qint64 &clockMs)
    {
        clockMs = quarterMinuteMs + 1000;
        Clock::setSource([&clockMs] { return clockMs; });
        if (!startPointedAt(engine, freeLoopbackPort()))
            return false;
        engine.setAutoReconnect(true);
        return true;
    }
    bool connect(const QString &captureDir) { return connectOnProgramClock(engine, kiwi, captureDir); }
    ReceiverChannel &channel() const { return *engine.channels().first(); }
};

} // namespace

Q_DECLARE_METATYPE(Refusal)

class ReconnectTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = 0;
    QTemporaryDir folder;

private Q_SLOTS:
    void init()
    {
        Timings::current() = Timings();
        Timings::current().link.openTimeoutMs = 1000;
        Timings::current().link.firstSndTimeoutMs = 1000;
        Timings::current().link.stallTimeoutMs = 500;
        Timings::current().link.reconnectWaitScale = 0.001;
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeSetting(QStringLiteral("receiver/autoReconnect"), false);
        writeSetting(QStringLiteral("receiver/failover"), false);
        writeSetting(stopsKey, QStringList());
        Clock::setSource({});
        writeProfileWithFreeBridgePort();
    }

    // The same reset afterwards, so that the last test leaves no option switched on in the store.
    void cleanup() { init(); }

    void offByDefault()
    {
        Engine engine;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        QVERIFY(startPointedAt(engine, kiwi.port()));
        MainWindow window(engine);
        QVERIFY(!engine.autoReconnect());
        QVERIFY(!engine.failover());
        QVERIFY(!menuCommand(window, QStringLiteral("Reconnect Automatically"))->isChecked());
        QVERIFY(!menuCommand(window, QStringLiteral("Move to the Next Good Receiver"))->isChecked());

        // Without the option an ended stream stays ended, as always.
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        kiwi.closeStreams();
        QTRY_COMPARE(channel.state(), LinkState::Ended);
        QVERIFY(linkAtRest(engine));
        QVERIFY(!channel.reconnectPlanned());
        QCOMPARE(kiwi.requestedPaths().size(), 1);
    }

    void entriesAreStored()
    {
        {
            Engine engine;
            QVERIFY(startPointedAt(engine, freeLoopbackPort()));
            MainWindow window(engine);
            menuCommand(window, QStringLiteral("Reconnect Automatically"))->trigger();
            menuCommand(window, QStringLiteral("Move to the Next Good Receiver"))->trigger();
            QVERIFY(engine.autoReconnect() && engine.failover());
        }
        Engine again;
        QVERIFY(startPointedAt(again, freeLoopbackPort()));
        MainWindow window(again);
        QVERIFY(again.autoReconnect() && again.failover());
        QVERIFY(menuCommand(window, QStringLiteral("Reconnect Automatically"))->isChecked());
        QVERIFY(menuCommand(window, QStringLiteral("Move to the Next Good Receiver"))->isChecked());
    }

    // A server close and a stall of a stream that ran steadily are each
    // retried after the first wait, and every verified connection is a
    // session of its own.
    void endedStreamIsRetried_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("server close") << false;
        QTest::newRow("stall") << true;
    }

    void endedStreamIsRetried()
    {
        QFETCH(bool, stall);
        ReconnectingRun run;
        SimulatedKiwi &kiwi = run.kiwi;
        ActivityCapture activity;
        QVERIFY(run.start());

        const QString cause = stall ? QStringLiteral("Audio stopped") : QStringLiteral("Connection closed by the receiver");
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(run.runSteadily());
            stall ? kiwi.stopAudio(QByteArray()) : kiwi.closeStreams();
            QTRY_COMPARE(reconnectLines(activity), round);
            const QStringList planned = activity.lines().filter(plannedLine);
            QVERIFY2(planned.last().startsWith(cause + QStringLiteral(" \u2014 reconnecting in 0:01 to 127.0.0.1:")),
                     qPrintable(planned.last()));
            QTRY_VERIFY(run.channel().streaming());
            QCOMPARE(recordedSessions(), round);
        }
        run.engine.disconnectChannels(true);
        QCOMPARE(recordedSessions(), 3);
        QCOMPARE(kiwi.requestedPaths().size(), 3);
        // Each round's attempt is the first after a steady stream.
        QCOMPARE(plannedAttempts(activity), (QList<int>{1, 1}));
    }

    // A receiver that admits the client and drops every stream a few
    // seconds later is not back: each drop counts as one more failed
    // attempt, so the waits grow instead of starting afresh every time.
    void shortStreamsGetGrowingWaits()
    {
        // Waits of a twentieth, so that a stream of 3 s on the program clock
        // falls short of a steady one and the waits stay short in real time.
        Timings::current().link.reconnectWaitScale = 0.05;
        ProgramClockRun run;
        QVERIFY(run.prepare(fakeNow));
        ReceiverChannel &channel = run.channel();
        SimulatedKiwi &kiwi = run.kiwi;
        ActivityCapture activity;
        QList<int> shownWaits;
        activity.onLine([&](const QString &line) {
            if (plannedLine.match(line).hasMatch())
                shownWaits << shownSeconds(channel.statusText());
        });
        QVERIFY(run.connect(folder.filePath(QStringLiteral("capture"))));
        for (int round = 1; round <= 4; ++round) {
            QTRY_COMPARE(channel.state(), LinkState::AwaitingSnd);
            QVERIFY(runStreamUntil(kiwi, channel, fakeNow, fakeNow + 3000));
            QVERIFY(channel.streaming());
            kiwi.closeStreams();
            QTRY_COMPARE(reconnectLines(activity), round);
            QCOMPARE(channel.reconnectAttempts(), round);
        }
        QCOMPARE(plannedAttempts(activity), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(recordedSessions(), 4);
        // The clock stands still while the line is logged: each shows its
        // whole wait, and they grow (5, 15, 30 and 60 s cut to a twentieth).
        QCOMPARE(shownWaits.size(), 4);
        QVERIFY2(std::is_sorted(shownWaits.cbegin(), shownWaits.cend()) && shownWaits.last() >= 3 * shownWaits.first(),
                 qPrintable(activity.lines().filter(plannedLine).join('\n')));
        run.engine.disconnectChannels(true);
    }

    // A probe whose every path closes, and a full receiver, are tried again
    // after their waits (growing ones for the probe, every 2 minutes for the
    // full receiver, both cut to a thousandth) until the receiver takes the
    // client; the stream that then comes is too short to start them afresh.
    void refusedAttemptIsRetried_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("refusalLine");
        QTest::newRow("every path closes") << false << "Kiwi WebSocket probe failed for all tested endpoints.";
        QTest::newRow("receiver full") << true << "Receiver full: all 4 channels are in use.";
    }

    void refusedAttemptIsRetried()
    {
        QFETCH(bool, full);
        QFETCH(QString, refusalLine);
        ReconnectingRun run;
        QVERIFY(run.prepare());
        SimulatedKiwi &kiwi = run.kiwi;
        full ? kiwi.setRefusal("MSG too_busy=4") : kiwi.setSndBehaviour(Path::CloseAtOnce);
        ActivityCapture activity;
        run.engine.connectChannels(true);
        QTRY_VERIFY(reconnectLines(activity) >= 2);
        QVERIFY(activity.contains(refusalLine));
        QCOMPARE(plannedAttempts(activity).mid(0, 2), (QList<int>{1, 2}));
        full ? kiwi.setRefusal(QByteArray()) : kiwi.setSndBehaviour(Path::Answer);
        QTRY_VERIFY(run.channel().streaming());
        const QList<int> attempts = plannedAttempts(activity);
        for (int k = 0; k < attempts.size(); ++k)
            QCOMPARE(attempts.at(k), k + 1);
        QCOMPARE(run.channel().reconnectAttempts(), attempts.last());
        QCOMPARE(recordedSessions(), 0);
    }

    void plannedAttemptShowsInTheDialog()
    {
        Timings::current().link.reconnectWaitScale = 1;
        ReconnectingRun run;
        QVERIFY(run.start());
        QSignalSpy shown(&run.channel(), &ReceiverChannel::statusTextChanged);
        run.kiwi.closeStreams();
        QTRY_VERIFY(run.channel().reconnectPlanned());
        // The policy's first wait, 5 s, varied by up to a fifth.
        const QRegularExpression text(
            QStringLiteral("^Connection closed by the receiver \u2014 reconnecting in 0:0[4-6]$"));
        QVERIFY2(text.match(lastSpyText(shown)).hasMatch(), qPrintable(lastSpyText(shown)));
        QVERIFY2(text.match(run.channel().statusText()).hasMatch(), qPrintable(run.channel().statusText()));
    }

    // The countdown shows the time left anew at each refresh, in minutes
    // and seconds.
    void plannedAttemptCountsDown()
    {
        // A wait of about a minute, which the test never sees to its end.
        Timings::current().link.reconnectWaitScale = 12;
        Timings::current().link.countdownMs = 20;
        ProgramClockRun run;
        QVERIFY(run.prepare(fakeNow));
        ReceiverChannel &channel = run.channel();
        SimulatedKiwi &kiwi = run.kiwi;
        QVERIFY(run.connect(folder.filePath(QStringLiteral("capture"))));
        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, fakeNow + 500));
        QVERIFY(channel.streaming());
        QSignalSpy shown(&channel, &ReceiverChannel::statusTextChanged);
        kiwi.closeStreams();
        QTRY_VERIFY(channel.reconnectPlanned());
        const int first = shownSeconds(lastSpyText(shown));
        QVERIFY2(first >= 48 && first <= 72, qPrintable(lastSpyText(shown)));
        for (int passed = 1; passed <= 3; ++passed) {
            fakeNow += 1000;
            QVERIFY(shown.wait());
            QCOMPARE(shownSeconds(lastSpyText(shown)), first - passed);
        }
        // In minutes and seconds.
        fakeNow += 10000;
        QVERIFY(shown.wait());
        const int left = first - 13;
        QCOMPARE(lastSpyText(shown), QStringLiteral("Connection closed by the receiver \u2014 reconnecting in %1:%2")
                                         .arg(left / 60)
                                         .arg(left % 60, 2, 10, QLatin1Char('0')));
        QVERIFY(channel.reconnectPlanned());
        run.engine.disconnectChannels(true);
        QVERIFY(!channel.reconnectPlanned());
        QCOMPARE(lastSpyText(shown), QStringLiteral("Disconnected"));
    }

    void requestsCancelAPlannedAttempt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Disconnect") << "Disconnect Receiver";
        QTest::newRow("new connection request") << "connect";
        QTest::newRow("option switched off") << "Reconnect Automatically";
    }

    void requestsCancelAPlannedAttempt()
    {
        QFETCH(QString, command);
        Timings::current().link.reconnectWaitScale = 1;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        MainWindow window(engine);
        menuCommand(window, QStringLiteral("Reconnect Automatically"))->trigger();
        QVERIFY(engine.autoReconnect());
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        kiwi.closeStreams();
        QTRY_VERIFY(channel.reconnectPlanned());

        ActivityCapture activity;
        if (command == QLatin1String("connect"))
            engine.connectChannels(true);
        else
            menuCommand(window, command)->trigger();
        QVERIFY(!channel.reconnectPlanned());
        QCOMPARE(channel.reconnectAttempts(), 0);
        if (command == QLatin1String("connect")) {
            QTRY_VERIFY(channel.streaming());
        } else {
            QVERIFY(activity.contains(QStringLiteral("Planned reconnection cancelled.")));
            QCOMPARE(channel.statusText(), QStringLiteral("Disconnected"));
        }
    }

    void exitCancelsAPlannedAttempt()
    {
        Timings::current().link.reconnectWaitScale = 0.05;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        {
            Engine engine;
            QVERIFY(startPointedAt(engine, kiwi.port()));
            engine.setAutoReconnect(true);
            ReceiverChannel &channel = *engine.channels().first();
            engine.connectChannels(true);
            QTRY_VERIFY(channel.streaming());
            kiwi.closeStreams();
            QTRY_VERIFY(channel.reconnectPlanned());
        }
        // A run left going plans the same attempt later and with a longer
        // wait; once its attempt has come, the ended run's would have too.
        Timings::current().link.reconnectWaitScale = 0.1;
        ReconnectingRun control;
        QVERIFY(control.start());
        control.kiwi.closeStreams();
        QTRY_COMPARE(control.kiwi.requestedPaths().size(), 2);
        QCOMPARE(kiwi.requestedPaths().size(), 1);
    }

    // The operator's limits end a stream for good: the reason is said and no
    // attempt follows.
    void limitsAreRespected_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("line");
        QTest::addColumn<Refusal>("cause");
        QTest::newRow("daily limit") << QByteArray("MSG ip_limit=60%2C127.0.0.1")
                                     << "Not reconnecting: the operator's daily time limit is respected."
                                     << Refusal::DailyLimit;
        QTest::newRow("inactivity limit") << QByteArray("MSG inactivity_timeout=30")
                                          << "Not reconnecting: the operator's inactivity limit is respected."
                                          << Refusal::InactivityLimit;
        QTest::newRow("kick") << QByteArray("MSG kiwi_kick=1,You%20were%20kicked%21")
                              << "Not reconnecting: the operator's kick is respected." << Refusal::Kicked;
    }

    void limitsAreRespected()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, line);
        ReconnectingRun run;
        SimulatedKiwi &kiwi = run.kiwi;
        QVERIFY(run.start());
        ActivityCapture activity;
        kiwi.stopAudio(message);
        QTRY_VERIFY(activity.contains(line));
        QVERIFY(!run.channel().reconnectPlanned());
        QVERIFY(linkAtRest(run.engine));
        QCOMPARE(kiwi.requestedPaths().size(), 1);
        QCOMPARE(reconnectLines(activity), 0);
        QCOMPARE(recordedSessions(), 1);
        // The stop outlives the run.
        const std::optional<ReceiverStop> stop = keptStop(kiwi.port());
        QVERIFY(stop);
        QTEST(stop->cause, "cause");
    }

    // A stop an earlier run kept holds back every automatic connection to
    // the receiver until the next UTC day; the line says why, and it comes
    // when the attempt would have been made: at once for the connection a
    // run starts with, after the wait for a planned one (the stop kept by
    // another run while this one streamed).
    void stopOfAnEarlierRunHolds_data()
    {
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<bool>("held");
        QTest::newRow("the same day") << qint64(0) << false << true;
        QTest::newRow("the same day, a planned attempt") << qint64(0) << true << true;
        QTest::newRow("the next UTC day") << qint64(24 * 3600 * 1000) << false << false;
    }

    void stopOfAnEarlierRunHolds()
    {
        QFETCH(qint64, laterMs);
        QFETCH(bool, planned);
        QFETCH(bool, held);
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        if (!planned)
            keepStopOfAnEarlierRun(kiwi.port());
        Clock::setSource([laterMs] { return QDateTime::currentMSecsSinceEpoch() + laterMs; });
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        engine.setAutoReconnect(true);
        ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        const QString line = QStringLiteral("Not connecting to 127.0.0.1:%1 before the next UTC day: the "
                                            "operator's daily time limit is respected.")
                                 .arg(kiwi.port());
        if (planned) {
            engine.connectChannels(true);
            QTRY_VERIFY(channel.streaming());
            keepStopOfAnEarlierRun(kiwi.port());
            kiwi.closeStreams();
            QTRY_VERIFY(activity.contains(line));
            const QStringList lines = activity.lines();
            QVERIFY(lines.indexOf(plannedLine) >= 0 && lines.indexOf(plannedLine) < lines.indexOf(line));
            QVERIFY(linkAtRest(engine));
            QCOMPARE(kiwi.requestedPaths().size(), 1);
            QCOMPARE(channel.state(), LinkState::Ended);
            return;
        }
        engine.connectChannels(false);
        if (held) {
            QVERIFY(activity.contains(line));
            QVERIFY(linkAtRest(engine));
            QCOMPARE(kiwi.requestedPaths().size(), 0);
            QCOMPARE(kiwi.statusRequests(), 0);
            QVERIFY(!channel.reconnectPlanned());
            QCOMPARE(channel.state(), LinkState::Idle);
        } else {
            QTRY_VERIFY(channel.streaming());
            QVERIFY(!activity.contains(line));
        }
    }

    // Apply and Connect is the user's own request: it connects to a held
    // receiver and clears its stop, so that the next run may come back.
    void usersRequestClearsTheStop()
    {
        SimulatedKiwi kiwi;
        SimulatedKiwi other;
        QVERIFY(kiwi.listen() && other.listen());
        keepStopOfAnEarlierRun(other.port(), Refusal::Kicked);
        keepStopOfAnEarlierRun(kiwi.port());
        Engine engine;
        QVERIFY(startPointedAt(engine, freeLoopbackPort()));
        MainWindow window(engine);
        runReceiverDialog(window, [&](const DialogView &view) {
            view.fill(QStringLiteral("127.0.0.1"), QString::number(kiwi.port()), QStringLiteral("14.074"));
            view.apply();
            QVERIFY(labelReaches(view, QStringLiteral("Connected")));
        });
        QVERIFY(!keptStop(kiwi.port()));
        QCOMPARE(keptStop(other.port())->cause, Refusal::Kicked);
    }

    // With fail-over on, a receiver held back by an earlier run's stop gives
    // way to the next good receiver that is not held back.
    void failoverPassesOverHeldReceivers()
    {
        SimulatedKiwi held;
        SimulatedKiwi alsoHeld;
        SimulatedKiwi working;
        QVERIFY(held.listen() && alsoHeld.listen() && working.listen());
        writeGoodReceivers({held.port(), alsoHeld.port(), working.port()});
        keepStopOfAnEarlierRun(held.port());
        keepStopOfAnEarlierRun(alsoHeld.port(), Refusal::InactivityLimit);
        Engine engine;
        QVERIFY(startPointedAt(engine, held.port()));
        engine.setAutoReconnect(true);
        engine.setFailover(true);
        ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        engine.connectChannels(false);
        QTRY_VERIFY(channel.streaming());
        QCOMPARE(channel.config().port, int(working.port()));
        QVERIFY(activity.contains(QStringLiteral("Not connecting to 127.0.0.1:%1 before the next UTC day: the "
                                                 "operator's daily time limit is respected.")
                                      .arg(held.port())));
        QCOMPARE(held.requestedPaths().size(), 0);
        QCOMPARE(alsoHeld.requestedPaths().size(), 0);
        QVERIFY(activity.contains(
            QStringLiteral("Moving to the next good receiver: 127.0.0.1:%1 at 14.074000 MHz.").arg(working.port())));
    }

    // The causes that say no for good, as the receiver gives them before it
    // admits the client: a line that says so, and no attempt.
    void refusalsThatStop_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("daily limit") << QByteArray("MSG ip_limit=60%2C127.0.0.1")
                                     << "Not reconnecting: the operator's daily time limit is respected.";
        QTest::newRow("inactivity limit") << QByteArray("MSG inactivity_timeout=30")
                                          << "Not reconnecting: the operator's inactivity limit is respected.";
        QTest::newRow("kicked") << QByteArray("MSG kiwi_kick=1,You%20were%20kicked%21")
                                << "Not reconnecting: the operator's kick is respected.";
        QTest::newRow("bad password") << QByteArray("MSG badp=1")
                                      << "Not reconnecting: the receiver refused the password.";
    }

    void refusalsThatStop()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, line);
        ReconnectingRun run;
        QVERIFY(run.prepare());
        run.kiwi.setRefusal(message);
        ActivityCapture activity;
        run.engine.connectChannels(true);
        QTRY_VERIFY(activity.contains(line));
        QCOMPARE(activity.lines().filter(QStringLiteral("Not reconnecting")), QStringList{line});
        QVERIFY(!run.channel().reconnectPlanned());
        QVERIFY(linkAtRest(run.engine));
        QCOMPARE(reconnectLines(activity), 0);
        QCOMPARE(run.kiwi.requestedPaths().size(), 1);
    }

    // A receiver that fails three attempts in a row gives way to the next
    // good receiver, on the same frequency.
    void failoverMovesToTheNextGoodReceiver()
    {
        SimulatedKiwi broken;
        SimulatedKiwi working;
        QVERIFY(broken.listen() && working.listen());
        broken.setSndBehaviour(Path::CloseAtOnce);
        writeGoodReceivers({broken.port(), working.port()});
        Engine engine;
        QVERIFY(startPointedAt(engine, broken.port()));
        engine.setAutoReconnect(true);
        engine.setFailover(true);
        QList<ChannelConfig> channels = engine.channelConfigs();
        channels.first().frequencyMhz = 7.074;
        engine.setChannels(channels);
        ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY_WITH_TIMEOUT(channel.streaming(), 10000);
        QCOMPARE(channel.config().port, int(working.port()));
        QCOMPARE(channel.config().frequencyMhz, 7.074);
        QVERIFY(activity.contains(
            QStringLiteral("Moving to the next good receiver: 127.0.0.1:%1 at 7.074000 MHz.").arg(working.port())));
        // The first try and three planned attempts went to the broken one.
        QCOMPARE(broken.requestedPaths().size(), 4 * 4);
        QCOMPARE(working.requestedPaths().size(), 1);
        // Three growing waits, then the first one for the next receiver.
        QCOMPARE(plannedAttempts(activity, broken.port()), (QList<int>{1, 2, 3}));
        QCOMPARE(plannedAttempts(activity, working.port()), QList<int>{1});
    }

    void failoverPassesOverARefusalForGood()
    {
        SimulatedKiwi limited;
        SimulatedKiwi working;
        QVERIFY(limited.listen() && working.listen());
        limited.setRefusal("MSG ip_limit=60%2C127.0.0.1");
        writeGoodReceivers({working.port(), limited.port()});
        Engine engine;
        QVERIFY(startPointedAt(engine, limited.port()));
        engine.setAutoReconnect(true);
        engine.setFailover(true);
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        QTRY_COMPARE(channel.config().port, int(working.port()));
        QTRY_VERIFY(channel.streaming());
        QCOMPARE(limited.requestedPaths().size(), 1);
        // The working one closes and fails: fail-over never goes back to the
        // receiver whose daily limit is used up. The fourth attempt is planned
        // only once the third failure has looked for the next good receiver.
        ActivityCapture activity;
        working.setSndBehaviour(Path::CloseAtOnce);
        working.closeStreams();
        QTRY_VERIFY(plannedAttempts(activity, working.port()).contains(4));
        QCOMPARE(channel.config().port, int(working.port()));
        QCOMPARE(limited.requestedPaths().size(), 1);
    }
};

FARLISTEN_TEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
