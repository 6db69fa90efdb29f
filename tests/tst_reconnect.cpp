// Automatic reconnection against the simulated receiver, with the waits cut
// to a thousandth: a stream that ends or a probe that fails is tried again
// after its planned wait and streams again; Disconnect and a new request
// cancel a planned attempt; fail-over moves on to the next good receiver.

#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "core/store/goodreceiverfile.h"
#include "core/link/linkstate.h"
#include "core/link/receiverstop.h"
#include "kiwisim/simulatedkiwi.h"
#include "core/base/settingsstore.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/menucommand.h"
#include "support/receiverdialogview.h"
#include "support/receiverlink.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include "core/base/clock.h"

#include <QAction>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

int reconnectLines(const ActivityCapture &activity)
{
    return activity.lines().filter(QRegularExpression(QStringLiteral("^Reconnecting in \\d+ s \\(attempt \\d+\\) to "))).size();
}

void writeGoodReceivers(const QList<quint16> &ports)
{
    QJsonArray entries;
    for (quint16 port : ports)
        entries.append(goodReceiverRecord(QStringLiteral("127.0.0.1"), port, 14.074, 5,
                                          QDateTime::currentDateTimeUtc()));
    QDir().mkpath(MainWindow::dataFolder());
    writeFile(MainWindow::goodReceiversPath(), goodReceiversJson(entries));
}

// The interval of every attempt the window plans, read from its timer
// when the attempt's line is logged.
struct PlannedWaits
{
    QList<int> intervals;

    PlannedWaits(ActivityCapture &activity, const MainWindow &window)
    {
        activity.onLine([this, &window](const QString &line) {
            if (line.startsWith(QLatin1String("Reconnecting in ")))
                intervals << window.reconnectTimer->interval();
        });
    }

    // Where an interval is not the policy's wait: nominalMs(k) for the k-th
    // planned attempt (from 0), cut by the test's scale, within the fifth
    // either way that the jitter gives, give or take the rounding to whole
    // milliseconds. Empty when every one is.
    QString offPolicy(const std::function<int(int)> &nominalMs) const
    {
        const double scale = Timings::current().link.reconnectWaitScale;
        QStringList off;
        for (int k = 0; k < intervals.size(); ++k) {
            const double wait = nominalMs(k) * scale;
            if (std::abs(intervals.at(k) - wait) > 0.2 * wait + 0.5)
                off << QStringLiteral("attempt %1 after %2 ms, not %3 ms").arg(k + 1).arg(intervals.at(k)).arg(wait);
        }
        return intervals.isEmpty() ? QStringLiteral("no attempt planned") : off.join(QStringLiteral("; "));
    }
};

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

// A window with automatic reconnection on, streaming from a simulated receiver.
struct StreamingWindow
{
    SimulatedKiwi kiwi;
    MainWindow window;

    bool start()
    {
        if (!kiwi.listen())
            return false;
        window.setAutoReconnect(true);
        pointAt(window, kiwi.port());
        window.connectReceiver();
        return QTest::qWaitFor([this] { return window.sndVerified; });
    }
};

} // namespace

Q_DECLARE_METATYPE(Refusal)

class ReconnectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Timings::current() = Timings();
        Timings::current().link.openTimeoutMs = 1000;
        Timings::current().link.firstSndTimeoutMs = 1000;
        Timings::current().link.stallTimeoutMs = 500;
        Timings::current().link.reconnectWaitScale = 0.001;
        QDir(MainWindow::dataFolder()).removeRecursively();
        writeSetting(QStringLiteral("receiver/autoReconnect"), false);
        writeSetting(QStringLiteral("receiver/failover"), false);
        writeSetting(stopsKey, QStringList());
        Clock::setSource({});
        writeProfileWithFreeBridgePort();
    }

    void cleanup() { init(); }

    void offByDefault()
    {
        MainWindow window;
        QVERIFY(!window.autoReconnect);
        QVERIFY(!window.failover);
        QVERIFY(!menuCommand(window, QStringLiteral("Reconnect Automatically"))->isChecked());
        QVERIFY(!menuCommand(window, QStringLiteral("Move to the Next Good Receiver"))->isChecked());

        // Without the option an ended stream stays ended, as always.
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        pointAt(window, kiwi.port());
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        kiwi.closeStreams();
        QTRY_COMPARE(window.linkState, LinkState::Ended);
        QVERIFY(linkAtRest(window));
        QVERIFY(!window.reconnectTimer->isActive());
        QCOMPARE(kiwi.requestedPaths().size(), 1);
    }

    void entriesAreStored()
    {
        {
            MainWindow window;
            menuCommand(window, QStringLiteral("Reconnect Automatically"))->trigger();
            menuCommand(window, QStringLiteral("Move to the Next Good Receiver"))->trigger();
            QVERIFY(window.autoReconnect && window.failover);
        }
        MainWindow again;
        QVERIFY(again.autoReconnect && again.failover);
        QVERIFY(menuCommand(again, QStringLiteral("Reconnect Automatically"))->isChecked());
        QVERIFY(menuCommand(again, QStringLiteral("Move to the Next Good Receiver"))->isChecked());
    }

    // A server close and a stall are each retried after the first wait, and
    // every verified connection is a session of its own.
    void endedStreamIsRetried_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("server close") << false;
        QTest::newRow("stall") << true;
    }

    void endedStreamIsRetried()
    {
        QFETCH(bool, stall);
        StreamingWindow run;
        SimulatedKiwi &kiwi = run.kiwi;
        MainWindow &window = run.window;
        ActivityCapture activity;
        PlannedWaits waits(activity, window);
        QVERIFY(run.start());

        for (int round = 1; round <= 2; ++round) {
            stall ? kiwi.stopAudio(QByteArray()) : kiwi.closeStreams();
            QTRY_COMPARE(reconnectLines(activity), round);
            QVERIFY2(activity.lines().filter(QStringLiteral("Reconnecting in 1 s (attempt 1) to 127.0.0.1:")).size() == round,
                     qPrintable(activity.lines().join('\n')));
            QTRY_VERIFY(window.sndVerified);
            QCOMPARE(recordedSessions(), round);
        }
        window.disconnectReceiver(true);
        QCOMPARE(recordedSessions(), 3);
        QCOMPARE(kiwi.requestedPaths().size(), 3);
        // Each round's attempt is the first after a verified stream.
        QCOMPARE(waits.intervals.size(), 2);
        const LinkEnd cause = LinkEnd::of(stall ? LinkFault::Stalled : LinkFault::ServerClosed);
        const QString off = waits.offPolicy([&](int) { return nominalReconnectWaitMs(cause, 0); });
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    // A probe whose every path closes, and a full receiver, are tried again
    // after their waits (growing ones for the probe, every 2 minutes for the
    // full receiver, both cut to a thousandth) until the receiver takes the
    // client.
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
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        full ? kiwi.setRefusal("MSG too_busy=4") : kiwi.setSndBehaviour(Path::CloseAtOnce);
        MainWindow window;
        window.setAutoReconnect(true);
        pointAt(window, kiwi.port());
        ActivityCapture activity;
        PlannedWaits waits(activity, window);
        window.connectReceiver();
        QTRY_VERIFY(reconnectLines(activity) >= 2);
        QVERIFY(activity.contains(refusalLine));
        QVERIFY(activity.contains(QStringLiteral("Reconnecting in 1 s (attempt 2) to 127.0.0.1:%1.").arg(kiwi.port())));
        full ? kiwi.setRefusal(QByteArray()) : kiwi.setSndBehaviour(Path::Answer);
        QTRY_VERIFY(window.sndVerified);
        QCOMPARE(window.reconnectAttempts, 0);
        QCOMPARE(recordedSessions(), 0);
        const LinkEnd cause = full ? LinkEnd::of(Refusal::Full) : LinkEnd::of(LinkFault::ServerClosed);
        const QString off = waits.offPolicy([&](int before) { return nominalReconnectWaitMs(cause, before); });
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    void plannedAttemptShowsInTheDialog()
    {
        Timings::current().link.reconnectWaitScale = 1;
        StreamingWindow run;
        MainWindow &window = run.window;
        QLabel label;
        window.receiverStatusLabel = &label;
        QVERIFY(run.start());
        run.kiwi.closeStreams();
        QTRY_VERIFY(window.reconnectTimer->isActive());
        const QRegularExpression text(QStringLiteral("^Reconnecting in [4-6] s \\(attempt 1\\)$"));
        QVERIFY2(text.match(label.text()).hasMatch(), qPrintable(label.text()));
        QVERIFY2(text.match(window.receiverStatusText()).hasMatch(), qPrintable(window.receiverStatusText()));
        // The timer runs for the policy's first wait itself, not a rounded one.
        const int first = nominalReconnectWaitMs(LinkEnd::of(LinkFault::ServerClosed), 0);
        const int interval = window.reconnectTimer->interval();
        QVERIFY2(interval >= first * 4 / 5 && interval <= first * 6 / 5, qPrintable(QString::number(interval)));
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
        MainWindow window;
        menuCommand(window, QStringLiteral("Reconnect Automatically"))->trigger();
        QVERIFY(window.autoReconnect);
        pointAt(window, kiwi.port());
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        kiwi.closeStreams();
        QTRY_VERIFY(window.reconnectTimer->isActive());

        ActivityCapture activity;
        if (command == QLatin1String("connect"))
            window.connectReceiver();
        else
            menuCommand(window, command)->trigger();
        QVERIFY(!window.reconnectTimer->isActive());
        QCOMPARE(window.reconnectAttempts, 0);
        if (command == QLatin1String("connect")) {
            QTRY_VERIFY(window.sndVerified);
        } else {
            QVERIFY(activity.contains(QStringLiteral("Planned reconnection cancelled.")));
            QCOMPARE(window.receiverStatusText(), QStringLiteral("Disconnected"));
        }
    }

    void exitCancelsAPlannedAttempt()
    {
        Timings::current().link.reconnectWaitScale = 0.05;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        {
            MainWindow window;
            window.setAutoReconnect(true);
            pointAt(window, kiwi.port());
            window.connectReceiver();
            QTRY_VERIFY(window.sndVerified);
            kiwi.closeStreams();
            QTRY_VERIFY(window.reconnectTimer->isActive());
        }
        // A window left open plans the same attempt later and with a longer
        // wait; once its attempt has come, the closed window's would have too.
        Timings::current().link.reconnectWaitScale = 0.1;
        StreamingWindow control;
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
        StreamingWindow run;
        SimulatedKiwi &kiwi = run.kiwi;
        QVERIFY(run.start());
        ActivityCapture activity;
        kiwi.stopAudio(message);
        QTRY_VERIFY(activity.contains(line));
        QVERIFY(!run.window.reconnectTimer->isActive());
        QVERIFY(linkAtRest(run.window));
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
    // when the attempt would have been made.
    void stopOfAnEarlierRunHolds_data()
    {
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<bool>("held");
        QTest::newRow("the same day") << qint64(0) << true;
        QTest::newRow("the next UTC day") << qint64(24 * 3600 * 1000) << false;
    }

    void stopOfAnEarlierRunHolds()
    {
        QFETCH(qint64, laterMs);
        QFETCH(bool, held);
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        keepStopOfAnEarlierRun(kiwi.port());
        Clock::setSource([laterMs] { return QDateTime::currentMSecsSinceEpoch() + laterMs; });
        MainWindow window;
        window.setAutoReconnect(true);
        pointAt(window, kiwi.port());
        ActivityCapture activity;
        window.planReconnect(LinkEnd::of(LinkFault::ServerClosed));
        QVERIFY(window.reconnectTimer->isActive());
        const QString line = QStringLiteral("Not connecting to 127.0.0.1:%1 before the next UTC day: the "
                                            "operator's daily time limit is respected.")
                                 .arg(kiwi.port());
        if (held) {
            QTRY_VERIFY(activity.contains(line));
            QCOMPARE(kiwi.requestedPaths().size(), 0);
            QCOMPARE(kiwi.statusRequests(), 0);
            QVERIFY(!window.reconnectTimer->isActive());
            QCOMPARE(window.linkState, LinkState::Idle);
        } else {
            QTRY_VERIFY(window.sndVerified);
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
        MainWindow window;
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
        MainWindow window;
        window.setAutoReconnect(true);
        window.setFailover(true);
        pointAt(window, held.port());
        ActivityCapture activity;
        window.planReconnect(LinkEnd::of(LinkFault::ServerClosed));
        QTRY_VERIFY(window.sndVerified);
        QCOMPARE(window.kiwiPort, int(working.port()));
        QVERIFY(activity.contains(QStringLiteral("Not connecting to 127.0.0.1:%1 before the next UTC day: the "
                                                 "operator's daily time limit is respected.")
                                      .arg(held.port())));
        QCOMPARE(held.requestedPaths().size(), 0);
        QCOMPARE(alsoHeld.requestedPaths().size(), 0);
        QVERIFY(activity.contains(
            QStringLiteral("Moving to the next good receiver: 127.0.0.1:%1 at 14.074000 MHz.").arg(working.port())));
    }

    // The causes that say no for good: a line that says so, and no attempt.
    void refusalsThatStop_data()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("line");
        QTest::newRow("daily limit") << Refusal::DailyLimit
                                     << "Not reconnecting: the operator's daily time limit is respected.";
        QTest::newRow("inactivity limit") << Refusal::InactivityLimit
                                          << "Not reconnecting: the operator's inactivity limit is respected.";
        QTest::newRow("kicked") << Refusal::Kicked << "Not reconnecting: the operator's kick is respected.";
        QTest::newRow("bad password") << Refusal::BadPassword
                                      << "Not reconnecting: the receiver refused the password.";
    }

    void refusalsThatStop()
    {
        QFETCH(Refusal, refusal);
        QFETCH(QString, line);
        MainWindow window;
        window.setAutoReconnect(true);
        ActivityCapture activity;
        window.planReconnect(LinkEnd::of(refusal));
        QVERIFY(!window.reconnectTimer->isActive());
        QCOMPARE(activity.lines(), QStringList{line});
        QCOMPARE(window.refusedReceivers, QStringList{receiverKey(window.kiwiHost, window.kiwiPort)});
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
        MainWindow window;
        window.setAutoReconnect(true);
        window.setFailover(true);
        window.frequencyMhz = 7.074;
        pointAt(window, broken.port());
        ActivityCapture activity;
        PlannedWaits waits(activity, window);
        window.connectReceiver();
        QTRY_VERIFY_WITH_TIMEOUT(window.sndVerified, 10000);
        QCOMPARE(window.kiwiPort, int(working.port()));
        QCOMPARE(window.frequencyMhz, 7.074);
        QVERIFY(activity.contains(
            QStringLiteral("Moving to the next good receiver: 127.0.0.1:%1 at 7.074000 MHz.").arg(working.port())));
        // The first try and three planned attempts went to the broken one.
        QCOMPARE(broken.requestedPaths().size(), 4 * 4);
        QCOMPARE(working.requestedPaths().size(), 1);
        // Three growing waits, then the first one for the next receiver.
        QCOMPARE(waits.intervals.size(), 4);
        const QString off = waits.offPolicy([](int before) {
            return nominalReconnectWaitMs(LinkEnd::of(LinkFault::NoAnswer), before < 3 ? before : 0);
        });
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    void failoverPassesOverARefusalForGood()
    {
        SimulatedKiwi limited;
        SimulatedKiwi working;
        QVERIFY(limited.listen() && working.listen());
        writeGoodReceivers({working.port(), limited.port()});
        MainWindow window;
        window.setAutoReconnect(true);
        window.setFailover(true);
        pointAt(window, limited.port());
        window.planReconnect(LinkEnd::of(Refusal::DailyLimit));
        QCOMPARE(window.kiwiPort, int(working.port()));
        QTRY_VERIFY(window.sndVerified);
        // The working one closes and fails: fail-over never goes back to the
        // receiver whose daily limit is used up. The fourth attempt is planned
        // only once the third failure has looked for the next good receiver.
        ActivityCapture activity;
        working.setSndBehaviour(Path::CloseAtOnce);
        working.closeStreams();
        QTRY_VERIFY(activity.contains(
            QStringLiteral("Reconnecting in 1 s (attempt 4) to 127.0.0.1:%1.").arg(working.port())));
        QCOMPARE(window.kiwiPort, int(working.port()));
        QCOMPARE(limited.requestedPaths().size(), 0);
    }
};

FARLISTEN_TEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
