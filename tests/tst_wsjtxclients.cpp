#include "core/base/timings.h"
#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxudpoutput.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/spytexts.h"
#include "support/testenv.h"
#include "support/wsjtxpeers.h"

#include <QDataStream>
#include <QSignalSpy>

namespace {

const QString revision = QStringLiteral("r1");

WsjtxUdpSettings settingsFor(quint16 port, const QString &address = QStringLiteral("127.0.0.1"))
{
    WsjtxUdpSettings settings;
    settings.enabled = true;
    settings.address = address;
    settings.port = port;
    settings.id = QStringLiteral("T");
    return settings;
}

// A Replay as a server sends it, under the id it chooses.
QByteArray replayFrom(const QString &id)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_4);
    out << Wsjtx::magic << quint32(3) << quint32(Wsjtx::Type::Replay) << id.toUtf8();
    return bytes;
}

QByteArray status(const QString &id, quint64 hz, Mode mode, bool decoding = false)
{
    return Wsjtx::statusMessage(2, id, Wsjtx::Status{hz, QString(), QString(), decoding, mode});
}

QList<QByteArray> datagramsOf(const Listener &listener)
{
    QList<QByteArray> datagrams;
    for (const QNetworkDatagram &datagram : listener.received)
        datagrams << datagram.data();
    return datagrams;
}

} // namespace

// The WSJT-X UDP output with a client per channel, driven as the engine
// drives it.
class WsjtxClientsTest : public QObject
{
    Q_OBJECT

    ManualClock clock{quarterMinuteMs};

private Q_SLOTS:
    void init()
    {
        Timings::current() = Timings();
    }

    // One client sends under the configured id; with two, each sends under
    // the id and its label, so the first closes under the old id and starts
    // again, and each tells its own dial frequency and mode.
    void clientsHaveIdsOfTheirOwn()
    {
        Listener listener;
        WsjtxUdpOutput output(revision);
        output.addClient(QStringLiteral("20m"), 14074000, Mode::Ft8);
        QVERIFY(output.open(settingsFor(listener.port())));
        QCOMPARE(output.clientId(QStringLiteral("20m")), QStringLiteral("T"));
        output.addClient(QStringLiteral("40m"), 7047500, Mode::Ft4);
        output.sendSlotDecodes(QStringLiteral("40m"), utcMs(QStringLiteral("12:30:22.5")),
                               parseDecodeLines({jt9Line(-12, "0.3", 1234, "CQ DX QB1CD FN42")}));
        output.removeClient(QStringLiteral("20m"));
        output.close();
        // Clients stay while the stream is closed, but nothing more goes out.
        QVERIFY(listener.sentinelFollows(13));
        const QList<QByteArray> received = datagramsOf(listener).mid(0, 13);
        const QString t20 = QStringLiteral("T 20m");
        const QString t40 = QStringLiteral("T 40m");
        const Wsjtx::Decode ft4{true, QTime(12, 30, 22), -12, 0.3, 1234, QStringLiteral("CQ DX QB1CD FN42"),
                                false, Mode::Ft4};
        QCOMPARE(received,
                 (QList<QByteArray>{Wsjtx::heartbeatMessage(2, QStringLiteral("T"), revision),
                                    status(QStringLiteral("T"), 14074000, Mode::Ft8),
                                    Wsjtx::closeMessage(2, QStringLiteral("T")),
                                    Wsjtx::heartbeatMessage(2, t20, revision),
                                    status(t20, 14074000, Mode::Ft8),
                                    Wsjtx::heartbeatMessage(2, t40, revision),
                                    status(t40, 7047500, Mode::Ft4),
                                    Wsjtx::decodeMessage(2, t40, ft4),
                                    Wsjtx::closeMessage(2, t20),
                                    Wsjtx::closeMessage(2, t40),
                                    Wsjtx::heartbeatMessage(2, QStringLiteral("T"), revision),
                                    status(QStringLiteral("T"), 7047500, Mode::Ft4),
                                    Wsjtx::closeMessage(2, QStringLiteral("T"))}));
    }

    // A message naming one of the clients is for that client; one under any
    // other id, as a server with an id of its own sends, is for every client.
    void incomingGoesToTheClientItNames()
    {
        Listener listener;
        WsjtxUdpOutput output(revision);
        output.addClient(QStringLiteral("20m"), 14074000, Mode::Ft8);
        output.addClient(QStringLiteral("40m"), 7074000, Mode::Ft8);
        QSignalSpy replays(&output, &WsjtxUdpOutput::replayRequested);
        QVERIFY(output.open(settingsFor(listener.port())));
        QTRY_COMPARE(listener.received.size(), 4);

        listener.answer(Wsjtx::heartbeatMessage(3, QStringLiteral("T 40m"), QString()));
        QTRY_COMPARE(output.schema(QStringLiteral("40m")), quint32(3));
        QCOMPARE(output.schema(QStringLiteral("20m")), quint32(2));
        listener.answer(Wsjtx::heartbeatMessage(3, QStringLiteral("GridTracker"), QString()));
        QTRY_COMPARE(output.schema(QStringLiteral("20m")), quint32(3));

        listener.answer(replayFrom(QStringLiteral("T 20m")));
        QTRY_COMPARE(spyTexts(replays), QStringList{QStringLiteral("20m")});
        clock.advance(1000);
        listener.answer(replayFrom(QStringLiteral("GridTracker")));
        QTRY_COMPARE(spyTexts(replays), (QStringList{"20m", "20m", "40m"}));
        QCOMPARE(listener.received.size(), 4);
    }

    // No datagram identical to the client's last one goes out, but
    // Heartbeats, and what a Replay asks for again.
    void noDatagramTwiceInARow()
    {
        Timings::current().wsjtx.heartbeatMs = 3600000;
        Listener listener;
        WsjtxUdpOutput output(revision);
        const QString label = QStringLiteral("20m");
        output.addClient(label, 14074000, Mode::Ft8);
        QVERIFY(output.open(settingsFor(listener.port())));
        output.sendStatus(label, false);
        output.setClientDial(label, 14074000);
        output.sendStatus(label, true);
        output.sendStatus(label, true);
        output.sendClear(label);
        output.sendClear(label);
        QVERIFY(listener.sentinelFollows(4));
        QCOMPARE(listener.message(2).type, quint32(Wsjtx::Type::Status));
        QCOMPARE(listener.message(3).type, quint32(Wsjtx::Type::Clear));

        QObject::connect(&output, &WsjtxUdpOutput::replayRequested, &output,
                         [&output](const QString &replayed) { output.sendClear(replayed); });
        listener.answer(replayFrom(QStringLiteral("T")));
        QTRY_COMPARE(listener.received.size(), 6);
        QCOMPARE(listener.received.at(5).data(), Wsjtx::clearMessage(2, QStringLiteral("T")));
    }

    // The reference server tells every channel's instance apart, with its
    // own dial frequency, mode and decodes.
    void udpDaemonSeesEachChannel()
    {
        UdpDaemon daemon;
        QVERIFY2(daemon.ready(), "udp_daemon did not start");
        WsjtxUdpOutput output(revision);
        output.addClient(QStringLiteral("20m"), 14074000, Mode::Ft8);
        output.addClient(QStringLiteral("40m"), 7047500, Mode::Ft4);
        QVERIFY(output.open(settingsFor(daemon.port)));
        QVERIFY(daemon.discovers(QStringLiteral("T 20m")));
        QVERIFY(daemon.discovers(QStringLiteral("T 40m")));
        const QString ft4 = instance(QStringLiteral("T 40m"));
        QTRY_COMPARE(daemon.count(ft4, QStringLiteral("Mode changed to FT4")), 1);
        QTRY_COMPARE(daemon.count(ft4, QStringLiteral("Dial frequency changed to 7047500")), 1);
        QTRY_COMPARE(daemon.count(instance(QStringLiteral("T 20m")), QStringLiteral("Mode changed to FT8")), 1);
        output.sendSlotDecodes(QStringLiteral("20m"), utcMs(QStringLiteral("12:30:15")),
                               parseDecodeLines({jt9Line(-12, "0.3", 1234, "CQ QB1CD FN42")}));
        output.sendSlotDecodes(QStringLiteral("40m"), utcMs(QStringLiteral("12:30:22.5")),
                               parseDecodeLines({jt9Line(-7, "0.1", 900, "CQ QB2EF EN37")}));
        QTRY_COMPARE(daemon.count(instance(QStringLiteral("T 40m")), QStringLiteral("Decoded CQ QB2EF EN37")), 1);
        QCOMPARE(daemon.count(instance(QStringLiteral("T 20m")), QStringLiteral("Decoded CQ QB1CD FN42")), 1);
        QCOMPARE(daemon.outputLines().filter(QStringLiteral("Decoded ")).size(), 2);
        QVERIFY2(daemon.errors.contains(QStringLiteral("Df: 900 mode: \"+\"")), qPrintable(daemon.errors));
    }

    void hostNamesAreLookedUp()
    {
        Listener listener;
        WsjtxUdpOutput output(revision);
        output.addClient(QStringLiteral("20m"), 14074000, Mode::Ft8);
        QVERIFY(output.open(settingsFor(listener.port(), QStringLiteral("localhost"))));
        QVERIFY(output.isOpen());
        QTRY_COMPARE(listener.received.size(), 2);
        QCOMPARE(listener.message(0).type, quint32(Wsjtx::Type::Heartbeat));
        output.close();

        QSignalSpy activity(&output, &WsjtxUdpOutput::activity);
        QVERIFY(output.open(settingsFor(listener.port(), QStringLiteral("no-such-server.invalid"))));
        QVERIFY(activity.wait(10000));
        QVERIFY2(activity.at(0).at(0).toString().startsWith(
                     QStringLiteral("WSJT-X UDP output not started: the server no-such-server.invalid was not found")),
                 qPrintable(activity.at(0).at(0).toString()));
        QVERIFY(!output.isOpen());
    }
};

FARLISTEN_CORE_TEST_MAIN(WsjtxClientsTest)
#include "tst_wsjtxclients.moc"
