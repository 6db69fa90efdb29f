#include "core/outputs/bridgeserver.h"
#include "support/bridgeclient.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/spytexts.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QTcpServer>

namespace {

QStringList messagesOf(const QList<RemoteDecode> &decodes)
{
    QStringList messages;
    for (const RemoteDecode &decode : decodes)
        messages << decode.time + QLatin1Char(' ') + decode.message + QLatin1Char(' ') + decode.df;
    return messages;
}

// A server listening on a free loopback port, whose activity is recorded.
struct Bridge
{
    Bridge()
    {
        server.setPort(freeLoopbackPort());
        server.start();
    }

    BridgeServer server;
    QSignalSpy activity{&server, &BridgeServer::activity};
};

} // namespace

// The bridge server alone, without a window, as the engine runs it.
class BridgeServerTest : public QObject
{
    Q_OBJECT

    // Every test starts ten minutes after the last one, so nothing sent
    // earlier is in the way.
    ManualClock clock{quarterMinuteMs};

private Q_SLOTS:
    void init()
    {
        clock.advance(600000);
    }

    void greetsAndForgetsClients()
    {
        Bridge bridge;
        QVERIFY(bridge.server.isListening());
        QSignalSpy changes(&bridge.server, &BridgeServer::stateChanged);
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge.server.port())));
        QCOMPARE(client.received(), QByteArray("TORVBRIDGE2|READY\n"));
        QCOMPARE(bridge.server.clientCount(), 1);
        QVERIFY(!changes.isEmpty());
        const quint16 clientPort = client.socket.localPort();
        client.socket.disconnectFromHost();
        QTRY_COMPARE(bridge.server.clientCount(), 0);
        QCOMPARE(spyTexts(bridge.activity),
                 (QStringList{QStringLiteral("Local WSJT bridge listening on 127.0.0.1:%1.").arg(bridge.server.port()),
                              QStringLiteral("WSJT bridge client connected: 127.0.0.1:%1").arg(clientPort),
                              QStringLiteral("WSJT bridge client disconnected; 0 client(s) remain.")}));
    }

    // The bytes local clients read: the greeting, then one line per decode.
    void wireFormat()
    {
        Bridge bridge;
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge.server.port())));
        bridge.server.sendSlotDecodes(utcMs(QStringLiteral("12:00:15")),
                                      parseDecodeLines({QStringLiteral("000000 -12  0.3 1500 ~  CQ K1ABC FN42")}));
        const QByteArray expected = "TORVBRIDGE2|READY\nTORVREMOTE2|"
                                    + QByteArray("120015\t-12\t0.3\t1500\tCQ K1ABC FN42").toBase64() + "\n";
        QTRY_COMPARE(client.received(), expected);
    }

    // A signal near a slice's edge is heard by both slices a hertz apart:
    // one line, with the first slice's numbers. Case and spacing are folded
    // too; the same message in the next slot goes again.
    void oneLinePerMessageOfASlot()
    {
        Bridge bridge;
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge.server.port())));
        const qint64 slot = utcMs(QStringLiteral("12:00:15"));
        bridge.server.sendSlotDecodes(slot, parseDecodeLines({jt9Line(-9, "0.2", 722, "U9Z V4GEX +04")}));
        bridge.server.sendSlotDecodes(slot, parseDecodeLines({jt9Line(-8, "0.2", 723, "U9Z V4GEX +04"),
                                                              jt9Line(-8, "0.2", 1490, "u9z  v4gex  +04")}));
        QCOMPARE(bridge.server.lastOutputMs(), clock.nowMs());
        QCOMPARE(bridge.server.lastOutputCount(), 2);
        bridge.server.sendSlotDecodes(slot + 15000, parseDecodeLines({jt9Line(-9, "0.2", 723, "U9Z V4GEX +04")}));
        QCOMPARE(messagesOf(client.decodesUpToSentinel(bridge.server)),
                 (QStringList{"120015 U9Z V4GEX +04 722", "120030 U9Z V4GEX +04 723"}));
    }

    void suppressedForNinetySeconds()
    {
        Bridge bridge;
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge.server.port())));
        const qint64 slot = utcMs(QStringLiteral("12:00:15"));
        const QList<Ft8Decode> cq = parseDecodeLines({jt9Line(-12, "0.3", 1500, "CQ K1ABC FN42")});
        bridge.server.sendSlotDecodes(slot, cq);
        clock.advance(90000);
        bridge.server.sendSlotDecodes(slot, cq);
        QCOMPARE(client.decodesUpToSentinel(bridge.server).size(), 1);
        clock.advance(1);
        bridge.server.sendSlotDecodes(slot, cq);
        QCOMPARE(client.decodesUpToSentinel(bridge.server).size(), 2);
    }

    // Without a client a slice is not remembered: a client that comes later
    // gets it when it is reported again.
    void nothingKeptWithoutClient()
    {
        Bridge bridge;
        const qint64 slot = utcMs(QStringLiteral("12:00:15"));
        const QList<Ft8Decode> cq = parseDecodeLines({jt9Line(-12, "0.3", 1500, "CQ K1ABC FN42")});
        bridge.server.sendSlotDecodes(slot, cq);
        QCOMPARE(bridge.server.lastOutputMs(), qint64(0));
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge.server.port())));
        bridge.server.sendSlotDecodes(slot, cq);
        QCOMPARE(messagesOf(client.decodesUpToSentinel(bridge.server)), QStringList{"120015 CQ K1ABC FN42 1500"});
    }

    void floodingClientIsCutOff()
    {
        Bridge bridge;
        BridgeClient flooder;
        BridgeClient listener;
        QVERIFY(flooder.attach(quint16(bridge.server.port())));
        QVERIFY(listener.attach(quint16(bridge.server.port())));
        const quint16 flooderPort = flooder.socket.localPort();
        const QByteArray chunk(16 * 1024, 'z');
        for (int i = 0; i < 65; ++i)
            flooder.socket.write(chunk);
        QTRY_COMPARE(bridge.server.clientCount(), 1);
        QVERIFY(spyTexts(bridge.activity)
                    .contains(QStringLiteral("WSJT bridge client 127.0.0.1:%1 sent more than 64 KiB and was "
                                             "disconnected.")
                                  .arg(flooderPort)));
        bridge.server.sendSlotDecodes(utcMs(QStringLiteral("12:00:15")),
                                      parseDecodeLines({jt9Line(-5, "0.1", 600, "CQ A1AA AA11")}));
        QCOMPARE(messagesOf(listener.decodesUpToSentinel(bridge.server)), QStringList{"120015 CQ A1AA AA11 600"});
    }

    void startTwiceStopTwice()
    {
        Bridge bridge;
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge.server.port())));
        bridge.activity.clear();
        bridge.server.start();
        bridge.server.stop();
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        bridge.server.stop();
        QCOMPARE(spyTexts(bridge.activity),
                 (QStringList{QStringLiteral("Local WSJT bridge already listening on 127.0.0.1:%1.")
                                  .arg(bridge.server.port()),
                              QStringLiteral("Local WSJT bridge stopped."),
                              QStringLiteral("Local WSJT bridge stopped.")}));
        QVERIFY(!bridge.server.isListening());
        QCOMPARE(bridge.server.clientCount(), 0);
        bridge.server.start();
        BridgeClient again;
        QVERIFY(again.attach(quint16(bridge.server.port())));
    }

    // Only the Start command keeps its outcome for the status window.
    void portInUse()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        const quint16 port = holder.serverPort();
        BridgeServer server;
        QSignalSpy activity(&server, &BridgeServer::activity);
        server.setPort(port);
        server.start();
        QVERIFY(!server.isListening());
        QVERIFY(server.lastError().isEmpty());
        QCOMPARE(activity.size(), 1);
        QVERIFY(activity.at(0).at(0).toString().startsWith(
            QStringLiteral("Local WSJT bridge failed on 127.0.0.1:%1: ").arg(port)));
        server.startCommand();
        QCOMPARE(server.state().lastError, QStringLiteral("Bridge failed to start"));
        QVERIFY(!server.state().listening);
        holder.close();
        server.startCommand();
        QVERIFY(server.isListening());
        QVERIFY(server.lastError().isEmpty());
        QCOMPARE(server.state().port, int(port));
    }

    void portOutOfRangeListensOnTheDefault()
    {
        BridgeServer server;
        server.setPort(70000);
        server.start();
        QCOMPARE(server.port(), 27777);
    }

    void destroyingDropsClients()
    {
        auto bridge = std::make_unique<Bridge>();
        BridgeClient client;
        QVERIFY(client.attach(quint16(bridge->server.port())));
        bridge.reset();
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
    }
};

FARLISTEN_TEST_MAIN_WITH(QCoreApplication, BridgeServerTest)
#include "tst_bridgeserver.moc"
