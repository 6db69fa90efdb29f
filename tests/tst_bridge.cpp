#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "support/activitycapture.h"
#include "support/bridgeclient.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/slotfeed.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <algorithm>
#include <memory>

namespace {

// A decode line whose own time is not the slot's.
QString cqLine(const QString &snr = QStringLiteral("-12"), const QString &dt = QStringLiteral("0.3"))
{
    return jt9Line(snr, dt, 1500, QStringLiteral("CQ K1ABC FN42"));
}

QStringList messagesOf(const QList<RemoteDecode> &decodes)
{
    QStringList messages;
    for (const RemoteDecode &decode : decodes)
        messages << decode.time + QLatin1Char(' ') + decode.message;
    return messages;
}

std::unique_ptr<MainWindow> windowWithOwnBridgePort()
{
    writeProfileWithFreeBridgePort();
    return std::make_unique<MainWindow>();
}

} // namespace

class BridgeTest : public QObject
{
    Q_OBJECT

    // The table of sent decodes lives for the whole run; every test starts
    // ten minutes after the last one so that nothing earlier is remembered.
    ManualClock clock{quarterMinuteMs};

    // What the client has received, without sentinels, once the next one is in.
    static QStringList messagesUpToSentinel(MainWindow &window, BridgeClient &client)
    {
        return messagesOf(client.decodesUpToSentinel(window));
    }

private Q_SLOTS:
    void init()
    {
        clock.advance(600000);
    }

    void listensOnLoopbackAtProfilePort()
    {
        const quint16 port = writeProfileWithFreeBridgePort();
        ActivityCapture activity;
        MainWindow window;
        QVERIFY(window.bridgeListening());
        QCOMPARE(window.bridgePort, int(port));
        QCOMPARE(window.bridgeServer->serverAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(window.bridgeServer->serverPort(), port);
        QVERIFY(activity.contains(
            QStringLiteral("Local WSJT bridge listening on 127.0.0.1:%1.").arg(port)));
    }

    void greetsAndForgetsClients()
    {
        const auto window = windowWithOwnBridgePort();
        ActivityCapture activity;
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        QCOMPARE(client.received(), QByteArray("TORVBRIDGE2|READY\n"));
        QCOMPARE(window->bridgeClients.size(), 1);
        QCOMPARE(window->bridgeClients.first()
                     ->socketOption(QAbstractSocket::LowDelayOption)
                     .toInt(),
                 1);
        QVERIFY(activity.contains(QStringLiteral("WSJT bridge client connected: 127.0.0.1:%1")
                                      .arg(client.socket.localPort())));
        QCOMPARE(window->statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Connected | TDecodes 0"));

        client.socket.disconnectFromHost();
        QTRY_VERIFY(window->bridgeClients.isEmpty());
        QVERIFY(activity.contains(QStringLiteral("WSJT bridge client disconnected; 0 client(s) remain.")));
        QCOMPARE(window->statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0"));
    }

    void oneLinePerDecodeAcrossSlices()
    {
        const auto window = windowWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        const QString label = QStringLiteral("12:00:15");
        handleSlice(*window, label, {cqLine(), QStringLiteral("not a decode ~ at all"),
                                     cqLine(QStringLiteral("-10"))});
        QCOMPARE(window->lastBridgeOutputMs, clock.nowMs());
        QCOMPARE(window->lastBridgeOutputCount, 3);
        handleSlice(*window, label, {cqLine(QStringLiteral("-14"), QStringLiteral("0.5"))});
        handleSlice(*window, label, {jt9Line(QStringLiteral("-9"), QStringLiteral("0.1"), 1500,
                                             QStringLiteral("cq k1abc   fn42"))});
        handleSlice(*window, label, {cqLine(QStringLiteral("+2"), QStringLiteral("-0.2"))});
        QCOMPARE(window->lastBridgeOutputCount, 1);

        QCOMPARE(messagesUpToSentinel(*window, client), QStringList{"120015 CQ K1ABC FN42"});
        const RemoteDecode first = client.decodes().first();
        QVERIFY((first == RemoteDecode{"120015", "-12", "0.3", "1500", "CQ K1ABC FN42"}));
    }

    void laterSlotIsWrittenAgain()
    {
        const auto window = windowWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        handleSlice(*window, QStringLiteral("12:00:15"), {cqLine()});
        handleSlice(*window, QStringLiteral("12:00:30"), {cqLine()});
        QCOMPARE(messagesUpToSentinel(*window, client),
                 (QStringList{"120015 CQ K1ABC FN42", "120030 CQ K1ABC FN42"}));
    }

    void suppressedForNinetySeconds()
    {
        const auto window = windowWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        const QString label = QStringLiteral("12:00:15");
        handleSlice(*window, label, {cqLine()});
        clock.advance(90000);
        handleSlice(*window, label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*window, client), QStringList{"120015 CQ K1ABC FN42"});
        clock.advance(1);
        handleSlice(*window, label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*window, client),
                 (QStringList{"120015 CQ K1ABC FN42", "120015 CQ K1ABC FN42"}));
    }

    void nothingKeptWithoutClient()
    {
        const auto window = windowWithOwnBridgePort();
        const QString label = QStringLiteral("12:00:15");
        handleSlice(*window, label, {cqLine()});
        QCOMPARE(window->lastBridgeOutputMs, qint64(0));

        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        handleSlice(*window, label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*window, client), QStringList{"120015 CQ K1ABC FN42"});
    }

    void nothingKeptWhileClientsAreConnecting()
    {
        const auto window = windowWithOwnBridgePort();
        // Nobody listens there, so this socket stays "connecting" until the
        // event loop runs again.
        auto *connecting = new QTcpSocket;
        connecting->connectToHost(QHostAddress::LocalHost, freeLoopbackPort());
        QVERIFY(connecting->state() != QAbstractSocket::ConnectedState);
        window->bridgeClients.append(connecting);
        const QString label = QStringLiteral("12:00:15");
        window->sendBridgeDecodes(label, parseDecodeLines({cqLine()}));
        window->bridgeClients.removeAll(connecting);
        delete connecting;

        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        handleSlice(*window, label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*window, client), QStringList{"120015 CQ K1ABC FN42"});
    }

    void clientsGetTheSameLinesFromTheirAttachment()
    {
        const auto window = windowWithOwnBridgePort();
        BridgeClient early;
        QVERIFY(early.attach(quint16(window->bridgePort)));
        const QString label = QStringLiteral("12:00:15");
        handleSlice(*window, label, {jt9Line("-5", "0.1", 600, "CQ A1AA AA11"),
                                     jt9Line("-6", "0.1", 800, "CQ B1BB BB22")});
        BridgeClient late;
        QVERIFY(late.attach(quint16(window->bridgePort)));
        handleSlice(*window, label, {jt9Line("-7", "0.2", 700, "CQ C1CC CC33"),
                                     jt9Line("-6", "0.1", 800, "CQ B1BB BB22"),
                                     jt9Line("-8", "0.0", 900, "CQ D1DD DD44")});
        const QString sentinel = sendBridgeSentinel(*window);
        QVERIFY(early.waitForDecodes(5));
        QVERIFY(late.waitForDecodes(3));
        QCOMPARE(messagesOf(early.decodes()),
                 (QStringList{"120015 CQ A1AA AA11", "120015 CQ B1BB BB22", "120015 CQ C1CC CC33",
                              "120015 CQ D1DD DD44", sentinel}));
        QCOMPARE(messagesOf(late.decodes()), messagesOf(early.decodes()).mid(2));
    }

    // What clients send is read and thrown away; one that sends more than
    // 64 KiB is cut off, and the others keep getting every decode.
    void floodingClientIsCutOff()
    {
        const auto window = windowWithOwnBridgePort();
        BridgeClient flooder;
        BridgeClient listener;
        QVERIFY(flooder.attach(quint16(window->bridgePort)));
        QVERIFY(listener.attach(quint16(window->bridgePort)));
        const quint16 flooderPort = flooder.socket.localPort();
        ActivityCapture activity;
        listener.socket.write("a few words a client may send\n");
        const QByteArray chunk(16 * 1024, 'z');
        for (int i = 0; i < 64; ++i)
            flooder.socket.write(chunk);
        handleSlice(*window, QStringLiteral("12:00:15"), {jt9Line("-5", "0.1", 600, "CQ A1AA AA11")});
        QTRY_COMPARE(window->bridgeClients.size(), 1);
        QTRY_COMPARE(flooder.socket.state(), QAbstractSocket::UnconnectedState);
        handleSlice(*window, QStringLiteral("12:00:30"), {jt9Line("-6", "0.2", 800, "CQ B1BB BB22")});

        QCOMPARE(messagesUpToSentinel(*window, listener),
                 (QStringList{"120015 CQ A1AA AA11", "120030 CQ B1BB BB22"}));
        QCOMPARE(window->bridgeClients.first()->bytesAvailable(), qint64(0));
        QCOMPARE(activity.lines().filter(QStringLiteral("64 KiB")),
                 QStringList{QStringLiteral("WSJT bridge client 127.0.0.1:%1 sent more than 64 KiB and was disconnected.")
                                 .arg(flooderPort)});
    }

    void sliceResultsRunOnTheWindowLater()
    {
        const auto window = windowWithOwnBridgePort();
        QFile::remove(MainWindow::goodReceiversPath());
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        Q_EMIT window->capture->sliceDecoded(utcMs(QStringLiteral("12:00:15")), parseDecodeLines({cqLine()}));
        QCOMPARE(window->lastBridgeOutputMs, qint64(0));
        QVERIFY(client.waitForDecodes(1));
        QCOMPARE(messagesOf(client.decodes()), QStringList{"120015 CQ K1ABC FN42"});
        QCOMPARE(window->lastBridgeOutputCount, 1);
        QVERIFY(readFile(MainWindow::goodReceiversPath()).contains(window->kiwiHost.toUtf8()));
    }

    // The whole road: a slot of real FT8 audio, cut by the window's capture,
    // decoded by the real jt9 in four overlapping slices, reaches a client
    // as one line per decode, also for the signals two slices both heard.
    void decodedSlotReachesClientOnce()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("W9XYZ K1ABC -11"), 775, 0.1, -8},
                                               {QStringLiteral("CQ K1ABC FN42"), 1500, 0.0, -8},
                                               {QStringLiteral("DL1AA G4ABC JO22"), 2500, -0.1, -8}});
        QVERIFY(!audio.isEmpty());
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        const auto window = windowWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        QTemporaryDir folder;
        KiwiAudioCapture &capture = *window->capture;
        capture.captureDir = folder.filePath(QStringLiteral("capture"));
        int sliceLines = 0;
        QObject::connect(&capture, &KiwiAudioCapture::sliceDecoded,
                         [&sliceLines](qint64, const QList<Ft8Decode> &decodes) { sliceLines += decodes.size(); });
        const qint64 slotStart = decodeOneSlot(*window, clock, audio);
        QVERIFY(slotStart);
        QVERIFY(sliceLines > 3);
        const QString time = QDateTime::fromMSecsSinceEpoch(slotStart, Qt::UTC).toString("HHmmss ");
        QStringList received = messagesUpToSentinel(*window, client);
        std::sort(received.begin(), received.end());
        QCOMPARE(received, (QStringList{time + "CQ K1ABC FN42", time + "DL1AA G4ABC JO22",
                                        time + "W9XYZ K1ABC -11"}));
    }

    void startTwiceStopTwice()
    {
        const auto window = windowWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        ActivityCapture activity;
        QTcpServer *server = window->bridgeServer;
        window->startBridge();
        QCOMPARE(window->bridgeServer, server);
        QCOMPARE(activity.lines(),
                 QStringList{QStringLiteral("Local WSJT bridge already listening on 127.0.0.1:%1.")
                                 .arg(window->bridgePort)});

        window->stopBridge();
        QVERIFY(!window->bridgeServer);
        QVERIFY(window->bridgeClients.isEmpty());
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        window->stopBridge();
        QCOMPARE(activity.count(QStringLiteral("Local WSJT bridge stopped.")), 2);
        QCOMPARE(activity.lines().size(), 3);
        QCOMPARE(window->statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0"));

        window->startBridge();
        QVERIFY(window->bridgeListening());
        BridgeClient again;
        QVERIFY(again.attach(quint16(window->bridgePort)));
    }

    void portInUse()
    {
        const quint16 port = writeProfileWithFreeBridgePort();
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, port));
        ActivityCapture activity;
        MainWindow window;
        QVERIFY(!window.bridgeServer);
        QVERIFY(window.lastBridgeError.isEmpty());
        const QString prefix = QStringLiteral("Local WSJT bridge failed on 127.0.0.1:%1: ").arg(port);
        QCOMPARE(activity.lines().size(), 1);
        QVERIFY(activity.lines().first().startsWith(prefix));
        QVERIFY(activity.lines().first().size() > prefix.size());

        window.startBridgeCommand();
        QVERIFY(!window.bridgeServer);
        QCOMPARE(window.lastBridgeError, QStringLiteral("Bridge failed to start"));
        window.stopBridgeCommand();
        QCOMPARE(window.lastBridgeError, QStringLiteral("Bridge failed to start"));

        holder.close();
        window.startBridgeCommand();
        QVERIFY(window.bridgeListening());
        QVERIFY(window.lastBridgeError.isEmpty());
    }

    void closingTheWindowDropsClients()
    {
        auto window = windowWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(quint16(window->bridgePort)));
        ActivityCapture activity;
        window.reset();
        QVERIFY(activity.contains(QStringLiteral("Local WSJT bridge stopped.")));
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
    }

    void bridgeClientToolPrintsDecodes()
    {
        const auto window = windowWithOwnBridgePort();
        QProcess tool;
        tool.start(QStringLiteral(BRIDGE_CLIENT_TOOL), {QString::number(window->bridgePort)});
        QVERIFY(tool.waitForStarted());
        QTRY_COMPARE(window->bridgeClients.size(), 1);
        QByteArray diagnostics;
        QTRY_VERIFY((diagnostics += tool.readAllStandardError()).contains("attached to 127.0.0.1"));
        handleSlice(*window, QStringLiteral("12:00:15"),
                             {cqLine(), jt9Line("+3", "-1.1", 2010, "K1ABC  W9XYZ  -05")});
        QByteArray output;
        QTRY_VERIFY((output += tool.readAllStandardOutput()).count('\n') == 2);
        QCOMPARE(output, QByteArray("120015\t-12\t0.3\t1500\tCQ K1ABC FN42\n"
                                    "120015\t+3\t-1.1\t2010\tK1ABC W9XYZ -05\n"));
        window->stopBridge();
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
    }

    void bridgeClientToolRefusesOtherServers()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        QObject::connect(&other, &QTcpServer::newConnection, [&other] {
            QTcpSocket *socket = other.nextPendingConnection();
            socket->write("HELLO\n");
            socket->flush();
        });
        QProcess tool;
        tool.start(QStringLiteral(BRIDGE_CLIENT_TOOL), {QString::number(other.serverPort())});
        QTRY_COMPARE(tool.state(), QProcess::NotRunning);
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardError().contains("not a TORV Farlisten bridge: HELLO"));

        const quint16 closedPort = other.serverPort();
        other.close();
        tool.start(QStringLiteral(BRIDGE_CLIENT_TOOL), {QString::number(closedPort)});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardError().contains("cannot attach to 127.0.0.1"));
    }
};

FARLISTEN_TEST_MAIN(BridgeTest)
#include "tst_bridge.moc"
