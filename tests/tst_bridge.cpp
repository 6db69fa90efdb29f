#include "core/engine/engine.h"
#include "core/outputs/bridgeserver.h"
#include "core/store/datapaths.h"
#include "gui/mainwindow.h"
#include "support/activitycapture.h"
#include "support/bridgeclient.h"
#include "support/filecontent.h"
#include "support/jt9lines.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/slotfeed.h"
#include "support/startedengine.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <algorithm>
#include <memory>

namespace {

// A decode line whose own time is not the slot's.
QString cqLine(const QString &snr = QStringLiteral("-12"), const QString &dt = QStringLiteral("0.3"))
{
    // The 1500 and the message stay fixed, so two of these lines for one slot count as the same
    // decode whatever the two arguments are.
    return jt9Line(snr, dt, 1500, QStringLiteral("CQ K1ABC FN42"));
}

// Keeps just the time and the message, as in "120015 CQ K1ABC FN42"; a test that cares about the
// other fields has to compare the RemoteDecode itself.
QStringList messagesOf(const QList<RemoteDecode> &decodes)
{
    QStringList messages;
    for (const RemoteDecode &decode : decodes)
        messages << decode.time + QLatin1Char(' ') + decode.message;
    return messages;
}

std::unique_ptr<Engine> engineWithOwnBridgePort()
{
    writeProfileWithFreeBridgePort();
    return startedEngine();
}

quint16 bridgePort(const Engine &engine)
{
    return quint16(engine.bridge()->port());
}

// The bridge's listening socket, while it listens.
QTcpServer *listeningSocket(const Engine &engine)
{
    return engine.bridge()->findChild<QTcpServer *>();
}

QString statusLine(const MainWindow &window)
{
    return window.statusBar()->findChild<QLabel *>()->text();
}

} // namespace

class BridgeTest : public QObject
{
    Q_OBJECT

    // The table of sent decodes lives for the whole run; every test starts
    // ten minutes after the last one so that nothing earlier is remembered.
    ManualClock clock{quarterMinuteMs};

    // What the client has received, without sentinels, once the next one is in.
    static QStringList messagesUpToSentinel(Engine &engine, BridgeClient &client)
    {
        return messagesOf(client.decodesUpToSentinel(engine));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs this before each test. 600000 ms is far beyond the 90000 ms a sent decode
        // is remembered, and as 40 times 15000 ms it leaves the clock at the same place within a
        // slot.
        clock.advance(600000);
    }

    void listensOnLoopbackAtProfilePort()
    {
        const quint16 port = writeProfileWithFreeBridgePort();
        ActivityCapture activity;
        const auto engine = startedEngine();
        QVERIFY(engine->bridge()->isListening());
        QCOMPARE(bridgePort(*engine), port);
        QCOMPARE(listeningSocket(*engine)->serverAddress(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(listeningSocket(*engine)->serverPort(), port);
        QVERIFY(activity.contains(
            QStringLiteral("Local WSJT bridge listening on 127.0.0.1:%1.").arg(port)));
    }

    void greetsAndForgetsClients()
    {
        const auto engine = engineWithOwnBridgePort();
        MainWindow window(*engine);
        ActivityCapture activity;
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        QCOMPARE(client.received(), QByteArray("TORVBRIDGE2|READY\n"));
        QCOMPARE(engine->bridgeClientCount(), 1);
        const QList<QTcpSocket *> clients = engine->bridge()->findChildren<QTcpSocket *>();
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients.first()->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
        QVERIFY(activity.contains(QStringLiteral("WSJT bridge client connected: 127.0.0.1:%1")
                                      .arg(client.socket.localPort())));
        QCOMPARE(statusLine(window), QStringLiteral("Kiwi Disconnected | Bridge Connected | TDecodes 0"));

        client.socket.disconnectFromHost();
        QTRY_COMPARE(engine->bridgeClientCount(), 0);
        QVERIFY(activity.contains(QStringLiteral("WSJT bridge client disconnected; 0 client(s) remain.")));
        QCOMPARE(statusLine(window), QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0"));
    }

    void oneLinePerDecodeAcrossSlices()
    {
        const auto engine = engineWithOwnBridgePort();
        ReceiverChannel &channel = firstChannel(*engine);
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        const QString label = QStringLiteral("12:00:15");
        handleSlice(channel, label, {cqLine(), QStringLiteral("not a decode ~ at all"),
                                     cqLine(QStringLiteral("-10"))});
        QCOMPARE(engine->bridge()->lastOutputMs(), clock.nowMs());
        QCOMPARE(engine->bridge()->lastOutputCount(), 3);
        handleSlice(channel, label, {cqLine(QStringLiteral("-14"), QStringLiteral("0.5"))});
        handleSlice(channel, label, {jt9Line(QStringLiteral("-9"), QStringLiteral("0.1"), 1500,
                                             QStringLiteral("cq k1abc   fn42"))});
        handleSlice(channel, label, {cqLine(QStringLiteral("+2"), QStringLiteral("-0.2"))});
        QCOMPARE(engine->bridge()->lastOutputCount(), 1);

        QCOMPARE(messagesUpToSentinel(*engine, client), QStringList{"120015 CQ K1ABC FN42"});
        const RemoteDecode first = client.decodes().first();
        QVERIFY((first == RemoteDecode{"120015", "-12", "0.3", "1500", "CQ K1ABC FN42"}));
    }

    void laterSlotIsWrittenAgain()
    {
        const auto engine = engineWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        handleSlice(firstChannel(*engine), QStringLiteral("12:00:15"), {cqLine()});
        handleSlice(firstChannel(*engine), QStringLiteral("12:00:30"), {cqLine()});
        QCOMPARE(messagesUpToSentinel(*engine, client),
                 (QStringList{"120015 CQ K1ABC FN42", "120030 CQ K1ABC FN42"}));
    }

    void suppressedForNinetySeconds()
    {
        const auto engine = engineWithOwnBridgePort();
        ReceiverChannel &channel = firstChannel(*engine);
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        const QString label = QStringLiteral("12:00:15");
        handleSlice(channel, label, {cqLine()});
        clock.advance(90000);
        handleSlice(channel, label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*engine, client), QStringList{"120015 CQ K1ABC FN42"});
        clock.advance(1);
        handleSlice(channel, label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*engine, client),
                 (QStringList{"120015 CQ K1ABC FN42", "120015 CQ K1ABC FN42"}));
    }

    void nothingKeptWithoutClient()
    {
        const auto engine = engineWithOwnBridgePort();
        const QString label = QStringLiteral("12:00:15");
        handleSlice(firstChannel(*engine), label, {cqLine()});
        QCOMPARE(engine->bridge()->lastOutputMs(), qint64(0));

        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        handleSlice(firstChannel(*engine), label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*engine, client), QStringList{"120015 CQ K1ABC FN42"});
    }

    // A client whose connection the bridge has not taken yet when a slice
    // comes gets nothing of it, and the slice is not remembered for it.
    void nothingKeptWhileClientsAreConnecting()
    {
        const auto engine = engineWithOwnBridgePort();
        const QString label = QStringLiteral("12:00:15");
        BridgeClient client;
        client.socket.connectToHost(QHostAddress::LocalHost, bridgePort(*engine));
        QVERIFY(client.socket.state() != QAbstractSocket::ConnectedState);
        handleSlice(firstChannel(*engine), label, {cqLine()});
        QCOMPARE(engine->bridge()->lastOutputMs(), qint64(0));

        QTRY_COMPARE(engine->bridgeClientCount(), 1);
        handleSlice(firstChannel(*engine), label, {cqLine()});
        QCOMPARE(messagesUpToSentinel(*engine, client), QStringList{"120015 CQ K1ABC FN42"});
    }

    void clientsGetTheSameLinesFromTheirAttachment()
    {
        const auto engine = engineWithOwnBridgePort();
        ReceiverChannel &channel = firstChannel(*engine);
        BridgeClient early;
        QVERIFY(early.attach(bridgePort(*engine)));
        const QString label = QStringLiteral("12:00:15");
        handleSlice(channel, label, {jt9Line("-5", "0.1", 600, "CQ A1AA AA11"),
                                     jt9Line("-6", "0.1", 800, "CQ B1BB BB22")});
        BridgeClient late;
        QVERIFY(late.attach(bridgePort(*engine)));
        handleSlice(channel, label, {jt9Line("-7", "0.2", 700, "CQ C1CC CC33"),
                                     jt9Line("-6", "0.1", 800, "CQ B1BB BB22"),
                                     jt9Line("-8", "0.0", 900, "CQ D1DD DD44")});
        const QString sentinel = sendBridgeSentinel(*engine);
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
        const auto engine = engineWithOwnBridgePort();
        ReceiverChannel &channel = firstChannel(*engine);
        BridgeClient flooder;
        BridgeClient listener;
        QVERIFY(flooder.attach(bridgePort(*engine)));
        QVERIFY(listener.attach(bridgePort(*engine)));
        const quint16 flooderPort = flooder.socket.localPort();
        ActivityCapture activity;
        listener.socket.write("a few words a client may send\n");
        const QByteArray chunk(16 * 1024, 'z');
        for (int i = 0; i < 64; ++i)
            flooder.socket.write(chunk);
        handleSlice(channel, QStringLiteral("12:00:15"), {jt9Line("-5", "0.1", 600, "CQ A1AA AA11")});
        QTRY_COMPARE(engine->bridgeClientCount(), 1);
        QTRY_COMPARE(flooder.socket.state(), QAbstractSocket::UnconnectedState);
        handleSlice(channel, QStringLiteral("12:00:30"), {jt9Line("-6", "0.2", 800, "CQ B1BB BB22")});

        QCOMPARE(messagesUpToSentinel(*engine, listener),
                 (QStringList{"120015 CQ A1AA AA11", "120030 CQ B1BB BB22"}));
        QTcpSocket *remaining = nullptr;
        for (QTcpSocket *socket : engine->bridge()->findChildren<QTcpSocket *>())
            if (socket->state() == QAbstractSocket::ConnectedState)
                remaining = socket;
        QVERIFY(remaining);
        QCOMPARE(remaining->bytesAvailable(), qint64(0));
        QCOMPARE(activity.lines().filter(QStringLiteral("64 KiB")),
                 QStringList{QStringLiteral("WSJT bridge client 127.0.0.1:%1 sent more than 64 KiB and was disconnected.")
                                 .arg(flooderPort)});
    }

    // The channel reports a slice; the bridge and the good receivers take
    // it in a later turn of the event loop.
    void sliceResultsRunOnTheEngineLater()
    {
        const auto engine = engineWithOwnBridgePort();
        QFile::remove(DataPaths::goodReceivers());
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        ReceiverChannel &channel = firstChannel(*engine);
        channel.deliverSlice(utcMs(QStringLiteral("12:00:15")), parseDecodeLines({cqLine()}));
        QCOMPARE(engine->bridge()->lastOutputMs(), qint64(0));
        QVERIFY(client.waitForDecodes(1));
        QCOMPARE(messagesOf(client.decodes()), QStringList{"120015 CQ K1ABC FN42"});
        QCOMPARE(engine->bridge()->lastOutputCount(), 1);
        QTRY_VERIFY(readFile(DataPaths::goodReceivers()).contains(channel.config().host.toUtf8()));
    }

    // The whole road: a slot of real FT8 audio, cut by a slot capture,
    // decoded by the real jt9 in four overlapping slices, delivered as the
    // channel's slices, reaches a client as one line per decode, also for
    // the signals two slices both heard.
    void decodedSlotReachesClientOnce()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("W9XYZ K1ABC -11"), 775, 0.1, -8},
                                               {QStringLiteral("CQ K1ABC FN42"), 1500, 0.0, -8},
                                               {QStringLiteral("DL1AA G4ABC JO22"), 2500, -0.1, -8}});
        QVERIFY(!audio.isEmpty());
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        const auto engine = engineWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        const DecodedSlot slot = decodeOneSlot(clock, audio);
        QVERIFY(slot.slotStartMs);
        int sliceLines = 0;
        for (const QList<Ft8Decode> &slice : slot.slices) {
            sliceLines += slice.size();
            firstChannel(*engine).deliverSlice(slot.slotStartMs, slice);
        }
        QVERIFY(sliceLines > 3);
        const QString time = QDateTime::fromMSecsSinceEpoch(slot.slotStartMs, Qt::UTC).toString("HHmmss ");
        QStringList received = messagesUpToSentinel(*engine, client);
        std::sort(received.begin(), received.end());
        QCOMPARE(received, (QStringList{time + "CQ K1ABC FN42", time + "DL1AA G4ABC JO22",
                                        time + "W9XYZ K1ABC -11"}));
    }

    void startTwiceStopTwice()
    {
        const auto engine = engineWithOwnBridgePort();
        MainWindow window(*engine);
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        ActivityCapture activity;
        QTcpServer *server = listeningSocket(*engine);
        engine->startBridge();
        QCOMPARE(listeningSocket(*engine), server);
        QCOMPARE(activity.lines(),
                 QStringList{QStringLiteral("Local WSJT bridge already listening on 127.0.0.1:%1.")
                                 .arg(bridgePort(*engine))});

        engine->stopBridge();
        QVERIFY(!engine->bridge()->isListening());
        QCOMPARE(engine->bridgeClientCount(), 0);
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        engine->stopBridge();
        QCOMPARE(activity.count(QStringLiteral("Local WSJT bridge stopped.")), 2);
        QCOMPARE(activity.lines().size(), 3);
        QCOMPARE(statusLine(window), QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0"));

        engine->startBridge();
        QVERIFY(engine->bridge()->isListening());
        BridgeClient again;
        QVERIFY(again.attach(bridgePort(*engine)));
    }

    void portInUse()
    {
        const quint16 port = writeProfileWithFreeBridgePort();
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, port));
        ActivityCapture activity;
        const auto engine = startedEngine();
        BridgeServer &bridge = *engine->bridge();
        QVERIFY(!bridge.isListening());
        QVERIFY(bridge.lastError().isEmpty());
        const QString prefix = QStringLiteral("Local WSJT bridge failed on 127.0.0.1:%1: ").arg(port);
        QCOMPARE(activity.lines().size(), 1);
        QVERIFY(activity.lines().first().startsWith(prefix));
        QVERIFY(activity.lines().first().size() > prefix.size());

        engine->startBridge();
        QVERIFY(!bridge.isListening());
        QCOMPARE(bridge.lastError(), QStringLiteral("Bridge failed to start"));
        engine->stopBridge();
        QCOMPARE(bridge.lastError(), QStringLiteral("Bridge failed to start"));

        holder.close();
        engine->startBridge();
        QVERIFY(bridge.isListening());
        QVERIFY(bridge.lastError().isEmpty());
    }

    void endingTheEngineDropsClients()
    {
        auto engine = engineWithOwnBridgePort();
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        ActivityCapture activity;
        engine.reset();
        QVERIFY(activity.contains(QStringLiteral("Local WSJT bridge stopped.")));
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
    }

    // Channels on two bands: the local bridge carries the first channel's
    // decodes alone.
    void onlyTheFirstChannelReachesTheBridge()
    {
        const auto engine = engineWithOwnBridgePort();
        ChannelConfig second = engine->channelConfigs().first();
        second.frequencyMhz = 7.074;
        engine->setChannels({engine->channelConfigs().first(), second});
        QCOMPARE(engine->channels().size(), 2);
        BridgeClient client;
        QVERIFY(client.attach(bridgePort(*engine)));
        handleSlice(*engine->channels().at(1), QStringLiteral("12:00:15"),
                    {jt9Line("-7", "0.2", 700, "CQ C1CC CC33")});
        handleSlice(*engine->channels().at(0), QStringLiteral("12:00:15"),
                    {jt9Line("-5", "0.1", 600, "CQ A1AA AA11")});
        handleSlice(*engine->channels().at(1), QStringLiteral("12:00:30"),
                    {jt9Line("-8", "0.0", 900, "CQ D1DD DD44")});
        QCOMPARE(messagesUpToSentinel(*engine, client), QStringList{"120015 CQ A1AA AA11"});
    }

    void bridgeClientToolPrintsDecodes()
    {
        const auto engine = engineWithOwnBridgePort();
        QProcess tool;
        tool.start(QStringLiteral(BRIDGE_CLIENT_TOOL), {QString::number(bridgePort(*engine))});
        QVERIFY(tool.waitForStarted());
        QTRY_COMPARE(engine->bridgeClientCount(), 1);
        QByteArray diagnostics;
        QTRY_VERIFY((diagnostics += tool.readAllStandardError()).contains("attached to 127.0.0.1"));
        handleSlice(firstChannel(*engine), QStringLiteral("12:00:15"),
                    {cqLine(), jt9Line("+3", "-1.1", 2010, "K1ABC  W9XYZ  -05")});
        QByteArray output;
        QTRY_VERIFY((output += tool.readAllStandardOutput()).count('\n') == 2);
        QCOMPARE(output, QByteArray("120015\t-12\t0.3\t1500\tCQ K1ABC FN42\n"
                                    "120015\t+3\t-1.1\t2010\tK1ABC W9XYZ -05\n"));
        engine->stopBridge();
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
        // The foreign server runs in this very thread. Waiting with QTRY keeps the event loop
        // going so that it can accept and answer; a blocking waitForFinished would starve it.
        QTRY_COMPARE(tool.state(), QProcess::NotRunning);
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardError().contains("not a TORV Farlisten bridge: HELLO"));

        // Asked for before close, because a server that is not listening has no port to report.
        // The port is then known to have no listener.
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
