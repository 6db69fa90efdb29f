#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "core/decode/capture.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/manualclock.h"
#include "support/receiverlink.h"
#include "support/simulatedstream.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTimer>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

const QString statusConnected = QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 0");
const QString statusDisconnected = QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0");

QString endpoint(int number)
{
    return QStringLiteral("/kiwi/%1/SND").arg(number);
}

// The activity lines that tell how the probe went.
QStringList probeLines(const ActivityCapture &activity)
{
    QStringList lines;
    for (const QString &line : activity.lines())
        if (line.startsWith(QLatin1String("Kiwi WebSocket probe")) || line.startsWith(QLatin1String("No verified"))
            || line.startsWith(QLatin1String("REAL KIWI")))
            lines << line;
    return lines;
}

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
        QDir(MainWindow::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    void cleanup() { init(); }

    void constructorPreparesTheProbe()
    {
        MainWindow window;
        QVERIFY(window.probeTimer->isSingleShot());
        QVERIFY(!window.probeTimer->isActive());
        QCOMPARE(window.sndEndpointPaths, (QStringList{endpoint(0), endpoint(1), endpoint(2), endpoint(3)}));
        QCOMPARE(window.receiverStatusText(), QStringLiteral("Disconnected"));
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
        QLabel label;
        MainWindow window;
        pointAt(window, kiwi.port());
        window.receiverStatusLabel = &label;
        ActivityCapture activity;

        window.connectReceiver();
        QTRY_VERIFY_WITH_TIMEOUT(window.sndVerified, 30000);
        const QString url = QStringLiteral("Kiwi WebSocket probe trying: ws://127.0.0.1:%1").arg(kiwi.port());
        QCOMPARE(probeLines(activity),
                 (QStringList{url + endpoint(0), url + endpoint(1),
                              QStringLiteral("No verified SND data at /kiwi/1/SND; trying next endpoint."),
                              url + endpoint(2),
                              QStringLiteral("No verified SND data at /kiwi/2/SND; trying next endpoint."),
                              url + endpoint(3), QStringLiteral("REAL KIWI SND DATA VERIFIED at /kiwi/3/SND.")}));
        QCOMPARE(kiwi.requestedPaths(), (QStringList{endpoint(0), endpoint(1), endpoint(2), endpoint(3)}));
        QCOMPARE(window.currentEndpointPath, endpoint(3));
        QCOMPARE(window.statusLabel->text(), statusConnected);
        QVERIFY(label.text().startsWith(QStringLiteral("Connected — 14.074000 MHz\nEndpoint: /kiwi/3/SND\nSND: ")));
    }

    void probeFailsAfterTheFourthPath()
    {
        Timings::current().link.openTimeoutMs = 1500;
        const quint16 nobody = freeLoopbackPort();
        QLabel label;
        MainWindow window;
        pointAt(window, nobody);
        window.receiverStatusLabel = &label;
        ActivityCapture activity;
        window.connectReceiver();
        QTRY_COMPARE_WITH_TIMEOUT(label.text(), QStringLiteral("Failed — no Kiwi SND endpoint produced data"), 30000);
        QVERIFY(activity.contains(QStringLiteral("Kiwi WebSocket probe failed for all tested endpoints.")));
        QCOMPARE(activity.lines().filter(QStringLiteral("Kiwi WebSocket probe trying")).size(), 4);
        for (int path = 0; path < 4; ++path)
            QVERIFY(!activity.lines().filter(QStringLiteral("Kiwi WebSocket error at %1: ").arg(endpoint(path))).isEmpty());
        QVERIFY(!window.probing);
        QVERIFY(!window.kiwiSocket);
        QVERIFY(!window.probeTimer->isActive());
        QCOMPARE(window.receiverStatusText(), QStringLiteral("Disconnected"));
        QCOMPARE(window.statusLabel->text(), statusDisconnected);
    }

    void connectionTextsFollowTheStates()
    {
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(endpoint(0), Path::NeverAnswer);
        QVERIFY(kiwi.listen());
        QLabel label;
        MainWindow window;
        pointAt(window, kiwi.port());
        window.receiverStatusLabel = &label;
        ActivityCapture activity;

        // Requested.
        window.connectReceiver();
        QCOMPARE(label.text(), QStringLiteral("Connecting — 14.074000 MHz"));
        QCOMPARE(window.receiverStatusText(),
                 QStringLiteral("Connecting — 14.074000 MHz\nEndpoint: --\nNo verified SND data yet."));
        QVERIFY(window.probing && !window.kiwiSocket && !window.probeTimer->isActive());
        // Opening.
        QTRY_COMPARE(label.text(), QStringLiteral("Connecting — trying /kiwi/0/SND"));
        QCOMPARE(window.probeTimer->interval(), 5000);
        QVERIFY(window.probeTimer->isActive());
        QCOMPARE(window.statusLabel->text(), statusDisconnected);
        QTRY_COMPARE(kiwi.requestedPaths().size(), 1);
        // Idle.
        window.disconnectReceiver(true);
        QCOMPARE(label.text(), QStringLiteral("Disconnected"));
        QVERIFY(activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
        QVERIFY(!window.probing && !window.kiwiSocket && !window.probeTimer->isActive());

        // Awaiting SND.
        kiwi.setPathBehaviour(endpoint(0), Path::StaySilent);
        window.connectReceiver();
        QTRY_COMPARE(label.text(), QStringLiteral("WebSocket open — waiting for SND at /kiwi/0/SND"));
        QCOMPARE(window.probeTimer->interval(), 6000);
        QVERIFY(window.probeTimer->isActive());
        QCOMPARE(window.statusLabel->text(), statusDisconnected);
        window.disconnectReceiver(false);
        QCOMPARE(recordedSessions(), 0);

        // Streaming: the timer now watches for audio that stops.
        kiwi.setPathBehaviour(endpoint(0), Path::Answer);
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        QCOMPARE(window.probeTimer->interval(), 20000);
        QVERIFY(window.probeTimer->isActive());
        QVERIFY(label.text().startsWith(QStringLiteral("Connected — 14.074000 MHz\nEndpoint: /kiwi/0/SND\n")));
        QCOMPARE(window.statusLabel->text(), statusConnected);

        // Ended by the receiver.
        activity.clear();
        kiwi.closeStreams();
        QTRY_COMPARE(label.text(), QStringLiteral("Disconnected — verified SND stream ended"));
        QVERIFY(activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!window.probing && !window.sndVerified && !window.kiwiSocket);
        QCOMPARE(window.statusLabel->text(), statusDisconnected);
        QVERIFY(linkAtRest(window));
        QCOMPARE(kiwi.requestedPaths().size(), 3);
    }

    void sevenCommandsInOrder()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        pointAt(window, kiwi.port());
        window.frequencyMhz = 7.074;
        ActivityCapture activity;
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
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
        MainWindow window;
        pointAt(window, kiwi.port());
        window.connectReceiver();
        QTRY_COMPARE(kiwi.commandTexts().size(), 7);
        const qint64 start = fakeNow;
        QVERIFY(runStreamUntil(kiwi, window, fakeNow, start + 12000, 250));
        // The first SND frame (at 250 ms) always sends one, then one each
        // time more than 4999 ms have passed.
        QCOMPARE(window.lastKeepaliveMs, start + 10250);
        QTRY_COMPARE(kiwi.commandTexts().count(QStringLiteral("SET keepalive")), 1 + 3);
    }

    void newRequestRecordsTheRunningSession()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        pointAt(window, kiwi.port());
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified && window.capture->armed);
        QVERIFY(window.sessionActive);

        ActivityCapture activity;
        window.connectReceiver();
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!window.sessionActive);
        QVERIFY(!window.capture->armed);
        QCOMPARE(window.rxFrames + window.rxBytes + window.sndFrames + window.lastKeepaliveMs, qint64(0));
        QVERIFY(window.currentEndpointPath.isEmpty());
        QVERIFY(!activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
        QTRY_VERIFY(window.sndVerified);
        QCOMPARE(kiwi.requestedPaths(), (QStringList{endpoint(0), endpoint(0)}));
    }

    void disconnectBeforeTheFirstAttempt()
    {
        Timings::current().keyringWaitMs = 100;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        pointAt(window, kiwi.port());
        ActivityCapture activity;
        window.connectReceiver();
        window.disconnectReceiver(true);
        // The password read, the one step still to come, has answered or given up.
        QVERIFY(waitPastTimers(Timings::current().keyringWaitMs));
        QVERIFY(linkAtRest(window));
        QVERIFY(kiwi.requestedPaths().isEmpty());
        QVERIFY(activity.lines().filter(QStringLiteral("probe trying")).isEmpty());
        QVERIFY(!window.kiwiSocket);
    }

    void twoRequestsInOneTurnMakeOneAttempt()
    {
        Timings::current().keyringWaitMs = 100;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        pointAt(window, kiwi.port());
        window.connectReceiver();
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        // Both password reads have answered or given up, and no second status
        // request is out whose answer could start another attempt.
        QVERIFY(waitPastTimers(Timings::current().keyringWaitMs));
        QVERIFY(runQueuedWork());
        QVERIFY(!window.statusReply);
        QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
        QCOMPARE(window.currentEndpointPath, endpoint(0));
    }

    void stalledStreamEnds()
    {
        Timings::current().link.stallTimeoutMs = 1500;
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        QLabel label;
        MainWindow window;
        pointAt(window, kiwi.port());
        window.receiverStatusLabel = &label;
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        // Audio that keeps coming keeps the stream: frames for one and a half
        // stall time-outs arrive (12 samples a millisecond), and it still runs.
        const qint64 framesPastStall =
            window.sndFrames + 3 * Timings::current().link.stallTimeoutMs * 12 / (2 * SndProducer::samplesPerFrame);
        QTRY_VERIFY_WITH_TIMEOUT(window.sndFrames > framesPastStall, 10000);
        QVERIFY(window.sndVerified);

        ActivityCapture activity;
        kiwi.stopAudio(QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(activity.contains(QStringLiteral("Kiwi SND stream stalled: no audio for 20 s.")), 5000);
        QCOMPARE(activity.lines().filter(QStringLiteral("Kiwi SND stream stalled")).size(), 1);
        QVERIFY(activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
        QCOMPARE(label.text(), QStringLiteral("Disconnected — verified SND stream ended"));
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!window.probing && !window.sndVerified && !window.kiwiSocket);
        QCOMPARE(window.statusLabel->text(), statusDisconnected);
        QTRY_COMPARE(kiwi.openClients(), 0);
        QVERIFY(linkAtRest(window));
        QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
    }

    // A receiver may send at most 1 MiB in one frame or message; one that
    // sends more is dropped, and its session recorded as when it closes.
    void oversizedMessageDropsTheReceiver_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("1 MiB") << (1 << 20) << false;
        QTest::newRow("1 MiB and a byte") << (1 << 20) + 1 << true;
    }

    void oversizedMessageDropsTheReceiver()
    {
        QFETCH(int, size);
        QFETCH(bool, dropped);
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        pointAt(window, kiwi.port());
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        ActivityCapture activity;
        const qint64 others = window.otherFrames;
        kiwi.sendBinary(QByteArray("MSG big=") + QByteArray(size - 8, 'x'));
        if (!dropped) {
            QTRY_COMPARE(window.otherFrames, others + 1);
            QCOMPARE(window.lastFrameSize, size);
            // Audio the receiver sends after it still comes on the same socket.
            const qint64 frames = window.sndFrames;
            QTRY_VERIFY(window.sndFrames > frames);
            QVERIFY(window.sndVerified && window.kiwiSocket);
            return;
        }
        QTRY_VERIFY(!window.kiwiSocket);
        QCOMPARE(window.otherFrames, others);
        QCOMPARE(activity.lines().filter(QStringLiteral("more than 1 MiB")),
                 QStringList{QStringLiteral("Kiwi receiver dropped: it sent more than 1 MiB at once at /kiwi/0/SND.")});
        QVERIFY(activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!window.probing && !window.sndVerified && !window.sessionActive);
        QTRY_COMPARE(kiwi.openClients(), 0);
        QVERIFY(linkAtRest(window));
        QCOMPARE(kiwi.requestedPaths(), QStringList{endpoint(0)});
    }

    // The error text of a refused upgrade quotes the server's reason, which
    // reaches the log as peer text.
    void refusedUpgradeLogsThePeerTextSafely()
    {
        SimulatedKiwi kiwi;
        kiwi.setNotOnline(true, "Not \x1b]0;owned\x07 Found");
        QVERIFY(kiwi.listen());
        MainWindow window;
        pointAt(window, kiwi.port());
        ActivityCapture activity;
        window.connectReceiver();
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
        MainWindow window;
        pointAt(window, kiwi.port());
        ActivityCapture activity;
        QTimer shortFrames;
        connect(&shortFrames, &QTimer::timeout, &kiwi, [&kiwi] { kiwi.sendBinary("SND"); });
        shortFrames.start(50);
        window.connectReceiver();
        QTRY_VERIFY(window.sndVerified);
        QCOMPARE(window.currentEndpointPath, endpoint(1));
        QVERIFY(activity.contains(QStringLiteral("No verified SND data at /kiwi/0/SND; trying next endpoint.")));
        QCOMPARE(probeLines(activity).filter(QStringLiteral("VERIFIED")),
                 QStringList{QStringLiteral("REAL KIWI SND DATA VERIFIED at /kiwi/1/SND.")});

        kiwi.stopAudio(QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(activity.contains(QStringLiteral("Kiwi SND stream stalled: no audio for 20 s.")), 5000);
        QVERIFY(window.otherFrames > 20);
        QCOMPARE(recordedSessions(), 1);
    }

    void closingTheWindowRecordsTheSession()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        ActivityCapture activity;
        {
            MainWindow window;
            pointAt(window, kiwi.port());
            window.connectReceiver();
            QTRY_VERIFY(window.sessionActive);
        }
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
        QTRY_COMPARE(kiwi.openClients(), 0);
    }
};

FARLISTEN_TEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
