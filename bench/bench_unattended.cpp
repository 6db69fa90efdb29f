// A day of unattended running on the program clock: the window, with
// automatic reconnection on, streams from a simulated receiver that drops
// the stream every 20 minutes and kicks once at mid-day; an hour after the
// kick the user connects again. At a quarter of the day the receiver stays
// away (every path closes) until the window has waited 5, 15, 30 and 60 s
// and twice 5 minutes; at three quarters it is full until four 2-minute
// waits have run. While the window waits, the program clock runs at the pace
// of the shortened waits, so that when an attempt starts is measured, not
// set. Prints every planned wait beside the policy's bounds and how far from
// its planned time its attempt started, the sessions against the verified
// connections, and the resident memory each hour. Figures, not a test: run
// it by hand, with the number of simulated hours as its argument (24 by
// default).

#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "core/decode/capture.h"
#include "core/link/reconnectpolicy.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/simulatedstream.h"
#include "support/receiverlink.h"
#include "support/residentmemory.h"
#include "support/testenv.h"
#include "support/windowprofile.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr qint64 minuteMs = 60000;
constexpr qint64 hourMs = 60 * minuteMs;
// Real waits are a hundredth of the planned ones; while the window waits,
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

// One attempt the window planned, as its activity lines tell it.
struct PlannedAttempt
{
    QString stretch;  // the part of the day it came in
    QString after;    // what ended the link before it
    LinkEnd cause;
    int attemptsBefore = 0;
    qint64 waitMs = 0; // planned, in program time
    qint64 dueMs = 0;
    qint64 startedMs = -1;
    int commandsAtStart = 0;

    qint64 lowMs() const { return nominalReconnectWaitMs(cause, attemptsBefore) * 4 / 5; }
    qint64 highMs() const { return nominalReconnectWaitMs(cause, attemptsBefore) * 6 / 5; }
    // The real timer counts whole milliseconds: a planned wait is known to
    // within half of one, scaled.
    bool withinPolicy() const
    {
        const qint64 rounding = qRound64(0.5 / waitScale);
        return waitMs >= lowMs() - rounding && waitMs <= highMs() + rounding;
    }
    qint64 lateMs() const { return startedMs - dueMs; }
};

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 1);
}

QString signedSeconds(qint64 ms)
{
    return (ms >= 0 ? QStringLiteral("+") : QString()) + QString::number(ms / 1000.0, 'f', 2);
}

struct Day
{
    SimulatedKiwi kiwi;
    MainWindow window;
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

    // Each activity line as it is logged, the window in the state of that moment.
    void observe(const QString &line)
    {
        if (line == QLatin1String("Verified Kiwi SND stream ended.")) {
            linkEnding = QStringLiteral("the stream ended");
            lastCause = LinkEnd::of(LinkFault::ServerClosed);
        } else if (line == QLatin1String("Kiwi WebSocket probe failed for all tested endpoints.")) {
            linkEnding = QStringLiteral("every path closed");
            lastCause = LinkEnd::of(LinkFault::HandshakeFailure);
        } else if (line.startsWith(QLatin1String("Receiver full"))) {
            linkEnding = QStringLiteral("receiver full");
            lastCause = LinkEnd::of(Refusal::Full);
        } else if (line.startsWith(QLatin1String("Reconnecting in "))) {
            const qint64 now = Clock::nowMs();
            const qint64 waitMs = qRound64(window.reconnectTimer->interval() / waitScale);
            attempts << PlannedAttempt{stretch, linkEnding, lastCause, window.reconnectAttempts - 1, waitMs,
                                       now + waitMs};
        } else if (line.startsWith(QLatin1String("Native Kiwi connection requested"))) {
            if (!attempts.isEmpty() && attempts.last().startedMs < 0) {
                attempts.last().startedMs = Clock::nowMs();
                attempts.last().commandsAtStart = kiwi.commandTexts().size();
            }
        } else if (line.startsWith(QLatin1String("Not connecting to "))) {
            ++heldBack;
        }
    }

    // Streams on until untilMs; false when the window stops taking audio.
    bool streamUntil(qint64 untilMs) { return runStreamUntil(kiwi, window, nowMs, untilMs, 500); }

    // Lets the window reach audio on a new connection: the program clock
    // stands still while the socket opens and the commands go out, then runs
    // on until the first frame is due.
    bool awaitAudio(int commandsBefore)
    {
        const bool commanded = spinUntil([&] { return kiwi.commandTexts().size() >= commandsBefore + 7; });
        const bool streaming = commanded && spinUntil([this] {
            nowMs += 50;
            kiwi.pump();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return window.sndVerified;
        });
        verifiedConnections += streaming ? 1 : 0;
        // The figures are the window's: the receiver forgets the commands it has checked.
        kiwi.forgetRequests();
        return streaming;
    }

    // The stream is dropped, and the receiver stays as away leaves it until
    // the window has planned that many attempts; then back makes it whole,
    // and the window streams again on its next attempt. The program clock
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
        if (!spinUntil([this] { return !window.sndVerified; }, 60000))
            return false;
        QCoreApplication::processEvents();
        retriesAfterKick += window.reconnectTimer->isActive() ? 1 : 0;
        window.cancelReconnect();
        return true;
    }

    // The user connects again by hand, as Apply and Connect does.
    bool connectByHand()
    {
        const int commandsBefore = kiwi.commandTexts().size();
        window.connectByUserRequest();
        return awaitAudio(commandsBefore);
    }
};

Day *observedDay = nullptr;

void printStretch(QTextStream &out, const QList<PlannedAttempt> &attempts, const QString &stretch,
                  const QString &title)
{
    out << title << '\n';
    for (const PlannedAttempt &attempt : attempts) {
        if (attempt.stretch != stretch)
            continue;
        out << QStringLiteral("  attempt %1 after %2: planned %3 s, policy %4 to %5 s, started %6 s%7\n")
                   .arg(attempt.attemptsBefore + 1)
                   .arg(attempt.after, seconds(attempt.waitMs), seconds(attempt.lowMs()),
                        seconds(attempt.highMs()), signedSeconds(attempt.lateMs()),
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
        dropWaits << seconds(attempt.waitMs);
        dropBounds = QStringLiteral("%1 to %2 s").arg(seconds(attempt.lowMs()), seconds(attempt.highMs()));
    }
    out << QStringLiteral("drops: %1, each retried after %2; planned waits (s): %3\n")
               .arg(dropWaits.size())
               .arg(dropBounds, dropWaits.join(' '));
    printStretch(out, day.attempts, QStringLiteral("away"), QStringLiteral("receiver away, every path closes:"));
    printStretch(out, day.attempts, QStringLiteral("full"), QStringLiteral("receiver full (too_busy):"));
    int outside = 0;
    qint64 earliest = 0;
    qint64 latest = 0;
    qint64 total = 0;
    for (const PlannedAttempt &attempt : day.attempts) {
        outside += attempt.withinPolicy() ? 0 : 1;
        earliest = std::min(earliest, attempt.lateMs());
        latest = std::max(latest, attempt.lateMs());
        total += attempt.lateMs();
    }
    const int count = std::max(1, int(day.attempts.size()));
    out << QStringLiteral("attempts started against their planned times (s): earliest %1, latest %2, mean %3 "
                          "(the program clock runs %4 times real time during a wait: 0.1 s is %5 ms of real time)\n")
               .arg(signedSeconds(earliest), signedSeconds(latest), signedSeconds(total / count))
               .arg(qRound(1 / waitScale))
               .arg(100 * waitScale, 0, 'g', 2);
    out << QStringLiteral("waits outside the policy's bounds: %1 of %2\n").arg(outside).arg(day.attempts.size());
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
    QApplication app(argc, argv);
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
    MainWindow &window = day->window;
    // Slots are cut and counted, not decoded: a day of jt9 runs is another bench.
    int slots = 0;
    window.capture->decodeCutSlots = false;
    QObject::connect(window.capture, &KiwiAudioCapture::slotCut, [&slots] { ++slots; });
    window.autoReconnect = true;
    window.kiwiHost = QStringLiteral("127.0.0.1");
    window.kiwiPort = kiwi.port();
    window.connectReceiver();
    if (!day->awaitAudio(0))
        qFatal("no audio at the start");

    const qint64 endMs = startMs + qint64(hours * hourMs);
    const qint64 awayMs = startMs + qint64(hours / 4 * hourMs);
    const qint64 kickMs = startMs + qint64(hours / 2 * hourMs) + 10 * minuteMs;
    const qint64 fullMs = startMs + qint64(hours * 3 / 4 * hourMs);
    qint64 nextDropMs = startMs + 20 * minuteMs;
    qint64 nextHourMs = startMs + hourMs;
    bool wasAway = false;
    bool kicked = false;
    bool wasFull = false;
    QList<qint64> residentByHour{residentKib()};
    QElapsedTimer elapsed;
    elapsed.start();
    while (day->nowMs < endMs) {
        const qint64 eventMs = std::min({nextDropMs, wasAway ? endMs : awayMs, kicked ? endMs : kickMs,
                                         wasFull ? endMs : fullMs, nextHourMs, endMs});
        if (!day->streamUntil(eventMs))
            qFatal("the window stopped taking audio at %lld", day->nowMs - startMs);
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
    window.disconnectReceiver(false);
    const int sessions = recordedSessions();

    out << QStringLiteral("%1 simulated hours in %2 s of real time, %3 slots cut\n")
               .arg(hours)
               .arg(elapsed.elapsed() / 1000.0, 0, 'f', 1)
               .arg(slots);
    printFigures(out, *day);
    out << QStringLiteral("verified connections: %1, sessions recorded: %2\n")
               .arg(day->verifiedConnections)
               .arg(sessions);
    printMemory(out, residentByHour);
    observedDay = nullptr;
    Clock::setSource({});
    return 0;
}
