// A day of unattended running on the program clock: the engine's channel,
// with automatic reconnection on, streams from a simulated receiver that drops
// the stream every 20 minutes and kicks once at mid-day; an hour after the
// kick the user connects again. At a quarter of the day the receiver stays
// away (every path closes) until the channel has waited 5, 15, 30 and 60 s
// and twice 5 minutes; at three quarters it is full until four 2-minute
// waits have run. Then, for half an hour, the receiver drops every stream a
// second after admitting it (it wants a keepalive each second), and the
// channel's waits grow as they do for a receiver that never streams. While
// the channel waits, the program clock runs at the pace of the shortened
// waits, so that when an attempt starts is measured, not set. Prints every
// wait from its announcement to its attempt beside the policy's bounds, the
// attempts per 10 minutes against the stream drops, the sessions against the
// verified connections, and the resident memory each hour. Figures, not a
// test: run it by hand, with the number of simulated hours as its argument
// (24 by default). Slots are cut and counted by their audio, not decoded (the
// decoder is /bin/true): a day of jt9 runs is another bench.

#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/decode/slot.h"
#include "core/engine/engine.h"
#include "core/link/reconnectpolicy.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/simulatedstream.h"
#include "support/receiverlink.h"
#include "support/residentmemory.h"
#include "support/profilefile.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr qint64 minuteMs = 60000;
constexpr qint64 hourMs = 60 * minuteMs;
// Real waits are a hundredth of the planned ones; while the channel waits,
// the program clock runs a hundred times faster than real time.
constexpr double waitScale = 0.01;

// Turns of an event loop, as the program's own: processEvents alone never
// deletes what was deleteLater'd outside any event, such as the receiver's
// sockets of a stream the day closes, and a day would keep them all.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// One attempt the channel planned, as its activity lines tell it.
struct PlannedAttempt
{
    QString stretch;  // the part of the day it came in
    QString after;    // what ended the link before it
    LinkEnd cause;
    int attemptsBefore = 0;
    qint64 plannedMs = 0; // when it was announced, in program time
    qint64 startedMs = -1;
    int commandsAtStart = 0;

    qint64 lowMs() const { return nominalReconnectWaitMs(cause, attemptsBefore) * 4 / 5; }
    qint64 highMs() const { return nominalReconnectWaitMs(cause, attemptsBefore) * 6 / 5; }
    qint64 waitMs() const { return startedMs - plannedMs; }
    // The real timer counts whole milliseconds, and the event loop takes up
    // to a few of them to start the attempt: scaled, a second either way.
    bool withinPolicy() const
    {
        const qint64 slack = qRound64(10 / waitScale);
        return waitMs() >= lowMs() - slack && waitMs() <= highMs() + slack;
    }
};

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 1);
}

struct Day
{
    SimulatedKiwi kiwi;
    Engine engine;
    // The program clock: standing at nowMs, or running on from it since
    // running started.
    qint64 nowMs = 0;
    QElapsedTimer running;
    QString stretch = QStringLiteral("drop");
    QString linkEnding;
    LinkEnd lastCause;
    QList<PlannedAttempt> attempts;
    int verifiedConnections = 0;
    int retriesAfterKick = 0;
    int heldBack = 0;
    int streamsEnded = 0;
    qint64 droppingStreamMs = 0;

    ReceiverChannel &channel() const { return *engine.channels().first(); }

    qint64 programNowMs() const
    {
        return running.isValid() ? nowMs + qint64(running.nsecsElapsed() / 1e6 / waitScale) : nowMs;
    }
    void runClock() { running.start(); }
    void stopClock()
    {
        nowMs = programNowMs();
        running.invalidate();
    }

    // Each activity line as it is logged, the channel in the state of that moment.
    void observe(const QString &line)
    {
        // A planned reconnection's line begins with its cause.
        if (line.contains(QStringLiteral(" — reconnecting in ")) && line.endsWith(QLatin1String(")."))) {
            attempts << PlannedAttempt{stretch, linkEnding, lastCause, channel().reconnectAttempts() - 1,
                                       Clock::nowMs()};
        } else if (line == QLatin1String("Verified Kiwi SND stream ended.")) {
            ++streamsEnded;
            linkEnding = QStringLiteral("the stream ended");
            lastCause = LinkEnd::of(LinkFault::ServerClosed);
        } else if (line == QLatin1String("Kiwi WebSocket probe failed for all tested endpoints.")) {
            linkEnding = QStringLiteral("every path closed");
            lastCause = LinkEnd::of(LinkFault::HandshakeFailure);
        } else if (line.startsWith(QLatin1String("Receiver full"))) {
            linkEnding = QStringLiteral("receiver full");
            lastCause = LinkEnd::of(Refusal::Full);
        } else if (line.startsWith(QLatin1String("Native Kiwi connection requested"))) {
            if (!attempts.isEmpty() && attempts.last().startedMs < 0) {
                attempts.last().startedMs = Clock::nowMs();
                attempts.last().commandsAtStart = kiwi.commandTexts().size();
            }
        } else if (line.startsWith(QLatin1String("Not connecting to "))) {
            ++heldBack;
        }
    }

    // Streams on until untilMs; false when the channel stops taking audio.
    bool streamUntil(qint64 untilMs) { return runStreamUntil(kiwi, channel(), nowMs, untilMs, 500); }

    // Lets the channel reach audio on a new connection: the program clock
    // stands still while the socket opens and the commands go out, then runs
    // on until the first frame is due.
    bool awaitAudio(int commandsBefore)
    {
        const bool commanded = spinUntil([&] { return kiwi.commandTexts().size() >= commandsBefore + 7; });
        const bool streaming = commanded && spinUntil([this] {
            nowMs += 50;
            kiwi.pump();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return channel().streaming();
        });
        verifiedConnections += streaming ? 1 : 0;
        // The figures are the channel's: the receiver forgets the commands it has checked.
        kiwi.forgetRequests();
        return streaming;
    }

    // The stream is dropped, and the receiver stays as away leaves it until
    // the channel has planned that many attempts; then back makes it whole,
    // and the channel streams again on its next attempt. The program clock
    // runs meanwhile.
    bool dropAndReturn(const QString &name, int plannedAway = 1, const std::function<void()> &away = {},
                       const std::function<void()> &back = {})
    {
        stretch = name;
        const int before = attempts.size();
        if (away)
            away();
        runClock();
        kiwi.closeStreams();
        const bool planned = spinUntil([&] { return attempts.size() >= before + plannedAway; }, 60000);
        if (back)
            back();
        const bool started = planned && spinUntil([this] { return attempts.last().startedMs >= 0; });
        stopClock();
        return started && awaitAudio(attempts.last().commandsAtStart);
    }

    bool kick()
    {
        kiwi.stopAudio();
        if (!spinUntil([this] { return !channel().streaming(); }, 60000))
            return false;
        QCoreApplication::processEvents();
        retriesAfterKick += channel().reconnectPlanned() ? 1 : 0;
        // As the user's switching reconnection off and on again.
        engine.setAutoReconnect(false);
        engine.setAutoReconnect(true);
        return true;
    }

    // For lengthMs the receiver drops every stream keepaliveMs after
    // admitting it: it wants a keepalive more often than the channel sends
    // one. The program clock steps while the channel streams and runs while
    // it waits.
    bool dropEveryStream(qint64 lengthMs, int keepaliveMs)
    {
        stretch = QStringLiteral("dropping");
        const qint64 endMs = nowMs + lengthMs;
        kiwi.setKeepaliveTimeoutMs(keepaliveMs);
        droppingStreamMs = keepaliveMs;
        while (nowMs < endMs) {
            const int before = attempts.size();
            if (!spinUntil([this] {
                    nowMs += 50;
                    kiwi.pump();
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    return !channel().streaming();
                }))
                return false;
            runClock();
            const bool started = spinUntil([&] { return attempts.size() > before && attempts.last().startedMs >= 0; },
                                           60000);
            stopClock();
            if (!started || !awaitAudio(attempts.last().commandsAtStart))
                return false;
        }
        kiwi.setKeepaliveTimeoutMs(60000);
        return true;
    }

    // The user connects again by hand, as Apply and Connect does.
    bool connectByHand()
    {
        const int commandsBefore = kiwi.commandTexts().size();
        channel().connectByUserRequest();
        return awaitAudio(commandsBefore);
    }
};

Day *observedDay = nullptr;

// The receiver that drops every stream soon after admitting it: the
// attempts in each 10 minutes of program time, against the first wait after
// every drop, which is what the channel did when each verified stream
// started the count afresh.
void printDropping(QTextStream &out, const Day &day)
{
    QList<const PlannedAttempt *> dropping;
    for (const PlannedAttempt &attempt : day.attempts)
        if (attempt.stretch == QLatin1String("dropping"))
            dropping << &attempt;
    if (dropping.isEmpty())
        return;
    const qint64 firstMs = dropping.first()->plannedMs;
    QList<int> perTenMinutes;
    QStringList waits;
    for (const PlannedAttempt *attempt : dropping) {
        const int window = int((attempt->startedMs - firstMs) / (10 * minuteMs));
        while (perTenMinutes.size() <= window)
            perTenMinutes << 0;
        ++perTenMinutes[window];
        waits << seconds(attempt->waitMs());
    }
    QStringList counts;
    for (int count : perTenMinutes)
        counts << QString::number(count);
    const qint64 firstWaitMs = nominalReconnectWaitMs(LinkEnd::of(LinkFault::ServerClosed), 0);
    out << QStringLiteral("receiver dropping every stream %1 s after admitting it, %2 attempts: waits (s): %3\n")
               .arg(seconds(day.droppingStreamMs), QString::number(dropping.size()), waits.join(' '));
    out << QStringLiteral("  attempts per 10 minutes: %1; with the first wait after every drop: about %2\n")
               .arg(counts.join(' '))
               .arg(10 * minuteMs / (firstWaitMs + day.droppingStreamMs));
}

void printStretch(QTextStream &out, const QList<PlannedAttempt> &attempts, const QString &stretch,
                  const QString &title)
{
    out << title << '\n';
    for (const PlannedAttempt &attempt : attempts) {
        if (attempt.stretch != stretch)
            continue;
        out << QStringLiteral("  attempt %1 after %2: waited %3 s, policy %4 to %5 s%6\n")
                   .arg(attempt.attemptsBefore + 1)
                   .arg(attempt.after, seconds(attempt.waitMs()), seconds(attempt.lowMs()),
                        seconds(attempt.highMs()),
                        attempt.withinPolicy() ? QString() : QStringLiteral(" OUTSIDE"));
    }
}

void printFigures(QTextStream &out, const Day &day)
{
    QStringList dropWaits;
    QString dropBounds;
    for (const PlannedAttempt &attempt : day.attempts) {
        if (attempt.stretch != QLatin1String("drop"))
            continue;
        dropWaits << seconds(attempt.waitMs());
        dropBounds = QStringLiteral("%1 to %2 s").arg(seconds(attempt.lowMs()), seconds(attempt.highMs()));
    }
    out << QStringLiteral("drops: %1, each retried after %2; waits (s): %3\n")
               .arg(dropWaits.size())
               .arg(dropBounds, dropWaits.join(' '));
    printStretch(out, day.attempts, QStringLiteral("away"), QStringLiteral("receiver away, every path closes:"));
    printStretch(out, day.attempts, QStringLiteral("full"), QStringLiteral("receiver full (too_busy):"));
    int outside = 0;
    for (const PlannedAttempt &attempt : day.attempts)
        outside += attempt.withinPolicy() ? 0 : 1;
    out << QStringLiteral("waits outside the policy's bounds: %1 of %2\n").arg(outside).arg(day.attempts.size());
    printDropping(out, day);
    out << QStringLiteral("retries planned after the kick: %1\n").arg(day.retriesAfterKick);
    out << QStringLiteral("automatic connections held back by a stop: %1\n").arg(day.heldBack);
}

void printMemory(QTextStream &out, const QList<qint64> &residentByHour)
{
    out << QStringLiteral("resident memory by hour (MB):");
    for (qint64 kb : residentByHour)
        out << ' ' << QString::number(kb / 1024.0, 'f', 1);
    out << '\n';
    if (residentByHour.size() > 2) {
        const auto fromSecond = residentByHour.mid(1);
        const auto [low, high] = std::minmax_element(fromSecond.cbegin(), fromSecond.cend());
        out << QStringLiteral("from the second hour on: %1 MB to %2 MB, a spread of %3 MB\n")
                   .arg(*low / 1024.0, 0, 'f', 1)
                   .arg(*high / 1024.0, 0, 'f', 1)
                   .arg((*high - *low) / 1024.0, 0, 'f', 1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    // A day of activity lines would bury the figures; BENCH_ACTIVITY=1
    // shows them.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtInfoMsg && observedDay)
            observedDay->observe(text.mid(9));
        if (type != QtInfoMsg || qEnvironmentVariableIsSet("BENCH_ACTIVITY"))
            QTextStream(stderr) << text << '\n';
    });
    QCoreApplication app(argc, argv);
    TestEnvironment::configureApplication();
    writeProfileWithFreeBridgePort();
    const double hours = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 24.0;
    QTextStream out(stdout);

    const qint64 startMs = QDateTime(QDate(2026, 3, 1), QTime(0, 0, 3), Qt::UTC).toMSecsSinceEpoch();
    auto day = std::make_unique<Day>();
    day->nowMs = startMs;
    Clock::setSource([&day] { return day->programNowMs(); });
    observedDay = day.get();
    Timings::current().link.reconnectWaitScale = waitScale;
    Timings::current().link.stallTimeoutMs = 2000;
    SimulatedKiwi &kiwi = day->kiwi;
    kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
    if (!kiwi.listen())
        qFatal("the simulated receiver cannot listen");
    Engine &engine = day->engine;
    QString failure;
    if (!engine.start(StartOptions(), &failure))
        qFatal("the engine did not start: %s", qPrintable(failure));
    // Slots are cut and counted by their audio, not decoded: a decoder that
    // finds nothing at once.
    qputenv("TORV_JT9_PATH", "/bin/true");
    DecodeSettings decoding = engine.decodeSettings();
    decoding.earlyDecodes = false;
    engine.setDecodeSettings(decoding);
    qint64 samples = 0;
    engine.setAutoReconnect(true);
    pointAt(engine, kiwi.port());
    QObject::connect(&day->channel(), &ReceiverChannel::audioConverted,
                     [&samples](const QVector<qint16> &converted) { samples += converted.size(); });
    day->channel().connectByUserRequest();
    if (!day->awaitAudio(0))
        qFatal("no audio at the start");

    const qint64 endMs = startMs + qint64(hours * hourMs);
    const qint64 awayMs = startMs + qint64(hours / 4 * hourMs);
    const qint64 kickMs = startMs + qint64(hours / 2 * hourMs) + 10 * minuteMs;
    const qint64 fullMs = startMs + qint64(hours * 3 / 4 * hourMs);
    const qint64 droppingMs = startMs + qint64(hours * 7 / 8 * hourMs);
    qint64 nextDropMs = startMs + 20 * minuteMs;
    qint64 nextHourMs = startMs + hourMs;
    bool wasAway = false;
    bool kicked = false;
    bool wasFull = false;
    bool wasDropping = false;
    QList<qint64> residentByHour{residentKib()};
    QElapsedTimer elapsed;
    elapsed.start();
    while (day->nowMs < endMs) {
        const qint64 eventMs = std::min({nextDropMs, wasAway ? endMs : awayMs, kicked ? endMs : kickMs,
                                         wasFull ? endMs : fullMs, wasDropping ? endMs : droppingMs, nextHourMs,
                                         endMs});
        if (!day->streamUntil(eventMs))
            qFatal("the channel stopped taking audio at %lld", day->nowMs - startMs);
        // Waiting for audio moves the clock a little past an event's time.
        if (!wasAway && day->nowMs >= awayMs) {
            wasAway = true;
            // 5, 15, 30, 60 s, then 5 minutes twice.
            if (!day->dropAndReturn(QStringLiteral("away"), 6,
                                    [&kiwi] { kiwi.setSndBehaviour(SimulatedKiwi::PathBehaviour::CloseAtOnce); },
                                    [&kiwi] { kiwi.setSndBehaviour(SimulatedKiwi::PathBehaviour::Answer); }))
                qFatal("no return after the receiver was away");
            nextDropMs = day->nowMs + 20 * minuteMs;
        } else if (!kicked && day->nowMs >= kickMs) {
            kicked = true;
            if (!day->kick())
                qFatal("the kick did not end the stream");
            // The user comes back an hour later and connects again.
            day->nowMs += hourMs;
            nextDropMs = day->nowMs + 20 * minuteMs;
            if (!day->connectByHand())
                qFatal("no audio after the user's new connection");
        } else if (!wasFull && day->nowMs >= fullMs) {
            wasFull = true;
            // The first wait after the drop, then four of 2 minutes.
            if (!day->dropAndReturn(QStringLiteral("full"), 5, [&kiwi] { kiwi.setRefusal("MSG too_busy=4"); },
                                    [&kiwi] { kiwi.setRefusal(QByteArray()); }))
                qFatal("no return after the receiver was full");
            nextDropMs = day->nowMs + 20 * minuteMs;
        } else if (!wasDropping && day->nowMs >= droppingMs) {
            wasDropping = true;
            if (!day->dropEveryStream(30 * minuteMs, 700))
                qFatal("no return while the receiver dropped every stream");
            nextDropMs = day->nowMs + 20 * minuteMs;
        } else if (day->nowMs >= nextDropMs) {
            if (!day->dropAndReturn(QStringLiteral("drop")))
                qFatal("no return after the drop at %lld", day->nowMs - startMs);
            nextDropMs += 20 * minuteMs;
        }
        while (nextHourMs <= day->nowMs) {
            residentByHour << residentKib();
            nextHourMs += hourMs;
        }
    }
    day->channel().disconnectReceiver(false);
    const int sessions = recordedSessions();

    out << QStringLiteral("%1 simulated hours in %2 s of real time, %3 slots of audio taken\n")
               .arg(hours)
               .arg(elapsed.elapsed() / 1000.0, 0, 'f', 1)
               .arg(samples / (Slot::lengthMs * Slot::sampleRate / 1000));
    printFigures(out, *day);
    out << QStringLiteral("verified connections: %1, sessions recorded: %2\n")
               .arg(day->verifiedConnections)
               .arg(sessions);
    printMemory(out, residentByHour);
    observedDay = nullptr;
    Clock::setSource({});
    return 0;
}
