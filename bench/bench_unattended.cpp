// A day of unattended running on the program clock: the window, with
// automatic reconnection on, streams from a simulated receiver that drops
// the stream every 20 minutes and kicks once at mid-day; an hour after the
// kick the user connects again. Prints every planned wait beside the
// policy's bounds, the sessions against the verified connections, and the
// resident memory each hour. Figures, not a test: run it by hand, with the
// number of simulated hours as its argument (24 by default).

#include "app/clock.h"
#include "app/mainwindow.h"
#include "app/timings.h"
#include "decode/capture.h"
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
// Real waits are a hundredth of the planned ones; the program clock is
// moved on by the planned wait.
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

struct Day
{
    SimulatedKiwi kiwi;
    MainWindow window;
    qint64 nowMs = 0;
    int verifiedConnections = 0;
    int waitsOutsideBounds = 0;
    int retriesAfterKick = 0;
    QStringList waits;

    // Streams on for the stretch; false when the window stops taking audio.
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

    // The stream is dropped; the planned wait passes on the program clock.
    bool dropAndReturn()
    {
        kiwi.closeStreams();
        if (!spinUntil([this] { return window.reconnectTimer->isActive(); }))
            return false;
        const qint64 plannedMs = qRound64(window.reconnectTimer->interval() / waitScale);
        // After a verified stream the first wait is 5 s, varied by a fifth.
        if (plannedMs < 3990 || plannedMs > 6010)
            ++waitsOutsideBounds;
        waits << QString::number(plannedMs / 1000.0, 'f', 1);
        nowMs += plannedMs;
        const int commandsBefore = kiwi.commandTexts().size();
        return spinUntil([this] { return !window.reconnectTimer->isActive(); }) && awaitAudio(commandsBefore);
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
};

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    // A day of activity lines would bury the figures; BENCH_ACTIVITY=1
    // shows them.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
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
    Clock::setSource([&day] { return day->nowMs; });
    Timings::current().link.reconnectWaitScale = waitScale;
    Timings::current().link.stallTimeoutMs = 2000;
    day->kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
    if (!day->kiwi.listen())
        qFatal("the simulated receiver cannot listen");
    MainWindow &window = day->window;
    // Slots are cut and counted, not decoded: a day of jt9 runs is another bench.
    int slots = 0;
    window.capture->onSlotCut = [&slots](qint64, const QByteArray &) { ++slots; };
    window.autoReconnect = true;
    window.kiwiHost = QStringLiteral("127.0.0.1");
    window.kiwiPort = day->kiwi.port();
    window.connectReceiver();
    if (!day->awaitAudio(0))
        qFatal("no audio at the start");

    const qint64 endMs = startMs + qint64(hours * hourMs);
    const qint64 kickMs = startMs + qint64(hours / 2 * hourMs) + 10 * minuteMs;
    qint64 nextDropMs = startMs + 20 * minuteMs;
    qint64 nextHourMs = startMs + hourMs;
    bool kicked = false;
    QList<qint64> residentByHour{residentKib()};
    QElapsedTimer elapsed;
    elapsed.start();
    while (day->nowMs < endMs) {
        const qint64 eventMs = std::min({nextDropMs, kicked ? endMs : kickMs, nextHourMs, endMs});
        if (!day->streamUntil(eventMs))
            qFatal("the window stopped taking audio at %lld", day->nowMs - startMs);
        // Waiting for audio moves the clock a little past an event's time.
        if (!kicked && day->nowMs >= kickMs) {
            kicked = true;
            if (!day->kick())
                qFatal("the kick did not end the stream");
            // The user comes back an hour later and connects again.
            day->nowMs += hourMs;
            nextDropMs = day->nowMs + 20 * minuteMs;
            const int commandsBefore = day->kiwi.commandTexts().size();
            window.connectReceiver();
            if (!day->awaitAudio(commandsBefore))
                qFatal("no audio after the user's new connection");
        } else if (day->nowMs >= nextDropMs) {
            if (!day->dropAndReturn())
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
    out << QStringLiteral("drops: %1, planned waits (s): %2\n").arg(day->waits.size()).arg(day->waits.join(' '));
    out << QStringLiteral("waits outside 5 s +/- 20 %: %1\n").arg(day->waitsOutsideBounds);
    out << QStringLiteral("retries planned after the kick: %1\n").arg(day->retriesAfterKick);
    out << QStringLiteral("verified connections: %1, sessions recorded: %2\n")
               .arg(day->verifiedConnections)
               .arg(sessions);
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
    Clock::setSource({});
    return 0;
}
