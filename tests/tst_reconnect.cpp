// Automatic reconnection against the simulated receiver, with the waits cut
// to a thousandth: a stream that ends or a probe that fails is tried again
// after its planned wait and streams again; Disconnect and a new request
// cancel a planned attempt; fail-over moves on to the next good receiver.

#include "app/mainwindow.h"
#include "app/timings.h"
#include "kiwi/goodreceiverfile.h"
#include "kiwi/linkstate.h"
#include "kiwisim/simulatedkiwi.h"
#include "store/settingsstore.h"
#include "support/activitycapture.h"
#include "support/menucommand.h"
#include "support/receiverlink.h"
#include "support/testenv.h"
#include "support/windowprofile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

// The probe tries these four paths, so a receiver has to change on all of them to turn a client
// away; with one left answering, the probe would succeed there.
void setEveryPath(SimulatedKiwi &kiwi, Path behaviour)
{
    for (int number = 0; number < 4; ++number)
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/%1/SND").arg(number), behaviour);
}

// Counts planned attempts, not connections: the line is logged when a wait is planned. The seconds
// shown are rounded up, so a wait cut to 5 ms still reads 1 s.
int reconnectLines(const ActivityCapture &activity)
{
    return activity.lines().filter(QRegularExpression(QStringLiteral("^Reconnecting in \\d+ s \\(attempt \\d+\\) to "))).size();
}

// The file keeps the order of the ports, and fail-over walks it in that order, so callers choose
// the next receiver by where they put it. The folder is made first because init removes it.
void writeGoodReceivers(const QList<quint16> &ports)
{
    QJsonArray entries;
    for (quint16 port : ports)
        entries.append(goodReceiverRecord(QStringLiteral("127.0.0.1"), port, 14.074, 5,
                                          QDateTime::currentDateTimeUtc()));
    QDir().mkpath(MainWindow::dataFolder());
    QFile file(MainWindow::goodReceiversPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the good receivers file");
    file.write(goodReceiversJson(entries));
}

// A window with automatic reconnection on, streaming from a simulated receiver.
struct StreamingWindow
{
    // The receiver is declared before the window, so it is destroyed after it and outlives the
    // window's connection.
    SimulatedKiwi kiwi;
    MainWindow window;

    // False if the receiver cannot listen or no stream is verified within QTest::qWaitFor's
    // default 5 s. The port is known only once the receiver listens, so listening comes first.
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
    // Starts from default timings each time, because some tests set the wait scale to a value of
    // their own. At 0.001 a nominal 5 s wait lasts about 5 ms. Both options are written off in the
    // store, since entriesAreStored leaves them on.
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
        writeProfileWithFreeBridgePort();
    }

    // The same reset afterwards, so that the last test leaves no option switched on in the store.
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
        // One request is the first connection alone: its first path answers, so the probe asks for
        // no other, and a retry would have added a second.
        QCOMPARE(kiwi.requestedPaths().size(), 1);
    }

    // Each trigger flips an entry that init left off. The block closes the first window, so the
    // second has to take both options from the store.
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
        QVERIFY(run.start());

        for (int round = 1; round <= 2; ++round) {
            // A stall sends nothing and leaves the client to notice by itself after the 500 ms
            // stall time-out; a close is told to it at once.
            stall ? kiwi.stopAudio(QByteArray()) : kiwi.closeStreams();
            // sndVerified is still true from the stream just told to end, so the announcement is
            // awaited before it. Each round must say attempt 1, since a verified stream sets the
            // count back.
            QTRY_COMPARE(reconnectLines(activity), round);
            QVERIFY2(activity.lines().filter(QStringLiteral("Reconnecting in 1 s (attempt 1) to 127.0.0.1:")).size() == round,
                     qPrintable(activity.lines().join('\n')));
            QTRY_VERIFY(window.sndVerified);
            QCOMPARE(recordedSessions(), round);
        }
        window.disconnectReceiver(true);
        // Two ended streams were recorded in the rounds, and the disconnect ends the third.
        QCOMPARE(recordedSessions(), 3);
        QCOMPARE(kiwi.requestedPaths().size(), 3);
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
        full ? kiwi.setRefusal("MSG too_busy=4") : setEveryPath(kiwi, Path::CloseAtOnce);
        MainWindow window;
        window.setAutoReconnect(true);
        pointAt(window, kiwi.port());
        ActivityCapture activity;
        window.connectReceiver();
        // A second announcement shows that the first retry was refused too. Only then is the
        // receiver changed, and a later attempt finds it willing without a new request.
        QTRY_VERIFY(reconnectLines(activity) >= 2);
        QVERIFY(activity.contains(refusalLine));
        QVERIFY(activity.contains(QStringLiteral("Reconnecting in 1 s (attempt 2) to 127.0.0.1:%1.").arg(kiwi.port())));
        full ? kiwi.setRefusal(QByteArray()) : setEveryPath(kiwi, Path::Answer);
        QTRY_VERIFY(window.sndVerified);
        // Streaming clears the count. No session is recorded: the refused tries make none, and the
        // stream now running has not ended.
        QCOMPARE(window.reconnectAttempts, 0);
        QCOMPARE(recordedSessions(), 0);
    }

    void plannedAttemptShowsInTheDialog()
    {
        // At full length the first wait is 5 s give or take a fifth, 4000 to 6000 ms, so the
        // attempt is still pending while the texts are read, and 4 to 6 is what they may show.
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
        // Waits of at least 4 s keep the attempt pending until the command has been given and
        // checked.
        Timings::current().link.reconnectWaitScale = 1;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        // Switched on through the menu, so that the row which triggers the same entry again
        // switches it off.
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
        // Checked without waiting: the command has to stop the timer before it returns.
        QVERIFY(!window.reconnectTimer->isActive());
        QCOMPARE(window.reconnectAttempts, 0);
        // A new request replaces the planned attempt by a connection of its own; the other
        // commands leave the window disconnected and say so.
        if (command == QLatin1String("connect")) {
            QTRY_VERIFY(window.sndVerified);
        } else {
            QVERIFY(activity.contains(QStringLiteral("Planned reconnection cancelled.")));
            QCOMPARE(window.receiverStatusText(), QStringLiteral("Disconnected"));
        }
    }

    void exitCancelsAPlannedAttempt()
    {
        // The closed window's attempt would come after 5 s × 0.05, which is 200 to 300 ms with the
        // random part; the control window, at 0.1, waits 400 to 600 ms. Even the longest of the
        // first ends before the shortest of the second.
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
        QTest::newRow("daily limit") << QByteArray("MSG ip_limit=60%2C127.0.0.1")
                                     << "Not reconnecting: the operator's daily time limit is respected.";
        QTest::newRow("inactivity limit") << QByteArray("MSG inactivity_timeout=30")
                                          << "Not reconnecting: the operator's inactivity limit is respected.";
        QTest::newRow("kick") << QByteArray("MSG kiwi_kick=1,You%20were%20kicked%21")
                              << "Not reconnecting: the operator's kick is respected.";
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
        // The stream had been verified before the limit came, so it counts as a session, unlike a
        // refused try.
        QCOMPARE(recordedSessions(), 1);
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

    // Asks for the plan directly, without a receiver, so each cause is seen alone. Fail-over is
    // off, which leaves a single log line, and the receiver joins the refused ones that fail-over
    // passes over.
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
        setEveryPath(broken, Path::CloseAtOnce);
        writeGoodReceivers({broken.port(), working.port()});
        MainWindow window;
        window.setAutoReconnect(true);
        window.setFailover(true);
        // The list entries carry 14.074, so a frequency taken over from the list instead of the
        // window's own would show.
        window.frequencyMhz = 7.074;
        pointAt(window, broken.port());
        ActivityCapture activity;
        window.connectReceiver();
        QTRY_VERIFY_WITH_TIMEOUT(window.sndVerified, 10000);
        QCOMPARE(window.kiwiPort, int(working.port()));
        QCOMPARE(window.frequencyMhz, 7.074);
        QVERIFY(activity.contains(
            QStringLiteral("Moving to the next good receiver: 127.0.0.1:%1 at 7.074000 MHz.").arg(working.port())));
        // The first try and three planned attempts went to the broken one.
        QCOMPARE(broken.requestedPaths().size(), 4 * 4);
        // One request is enough here, since the first path answers; the broken receiver's 16 are
        // four tries over four paths each.
        QCOMPARE(working.requestedPaths().size(), 1);
    }

    void failoverPassesOverARefusalForGood()
    {
        SimulatedKiwi limited;
        SimulatedKiwi working;
        QVERIFY(limited.listen() && working.listen());
        // The limited receiver stands last, so the next one is found by going round to the start
        // of the list.
        writeGoodReceivers({working.port(), limited.port()});
        MainWindow window;
        window.setAutoReconnect(true);
        window.setFailover(true);
        pointAt(window, limited.port());
        // A refusal for good moves on at once, without the three attempts, so the port has changed
        // before planReconnect returns.
        window.planReconnect(LinkEnd::of(Refusal::DailyLimit));
        QCOMPARE(window.kiwiPort, int(working.port()));
        QTRY_VERIFY(window.sndVerified);
        // The working one closes and fails: fail-over never goes back to the
        // receiver whose daily limit is used up. The fourth attempt is planned
        // only once the third failure has looked for the next good receiver.
        ActivityCapture activity;
        // The paths must be closed before the stream is: the first retry follows after about 5 ms
        // and would otherwise be answered.
        setEveryPath(working, Path::CloseAtOnce);
        working.closeStreams();
        QTRY_VERIFY(activity.contains(
            QStringLiteral("Reconnecting in 1 s (attempt 4) to 127.0.0.1:%1.").arg(working.port())));
        QCOMPARE(window.kiwiPort, int(working.port()));
        // Not even the first refusal came over the network: it was handed to planReconnect
        // directly, so a single request would mean fail-over went back.
        QCOMPARE(limited.requestedPaths().size(), 0);
    }
};

FARLISTEN_TEST_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
