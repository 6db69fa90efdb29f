// The channels of one run share a receiver's channels and its address:
// one more stream is opened only while the receiver's status page shows a
// free channel, and the receiver's per-address daily limit stops every
// channel on it.

#include "core/engine/engine.h"
#include "core/engine/receiverchannel.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/profilefile.h"
#include "support/receiverlink.h"
#include "support/testenv.h"

#include <QtTest>

namespace {

QList<ChannelConfig> channelsOn(quint16 port, const QList<double> &frequencies)
{
    QList<ChannelConfig> channels;
    for (double mhz : frequencies) {
        ChannelConfig channel;
        channel.host = QStringLiteral("127.0.0.1");
        channel.port = port;
        channel.frequencyMhz = mhz;
        channels << channel;
    }
    return channels;
}

} // namespace

class ChannelLimitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        writeProfileWithFreeBridgePort();
    }

    // With one channel of the receiver free, the second channel waits and
    // says why; the receiver never sees more streams than it has channels.
    void secondChannelWaitsForAFreeSeat()
    {
        SimulatedKiwi kiwi;
        kiwi.setChannelLimit(1);
        kiwi.setStatusAnswer("status=active\noffline=no\nname=Sim\nusers=0\nusers_max=1\n");
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        engine.setChannels(channelsOn(kiwi.port(), {14.074, 7.074}));
        ReceiverChannel &first = *engine.channels().at(0);
        ReceiverChannel &second = *engine.channels().at(1);
        QSignalSpy waiting(&second, &ReceiverChannel::waiting);

        engine.connectChannels(true);
        QTRY_VERIFY(first.streaming());
        QTRY_COMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().first().toString(),
                 QStringLiteral("Waiting — the receiver has no free channel (1 of 1 in use)"));
        QVERIFY(second.reconnectPlanned());
        QCOMPARE(kiwi.channelsInUse(), 1);
        QVERIFY(!second.refusalText().contains(QLatin1String("too_busy")));
        QVERIFY(first.streaming());
    }

    // With room for both, the second opens once the first streams.
    void bothChannelsStreamWhenTheReceiverHasRoom()
    {
        SimulatedKiwi kiwi;
        kiwi.setChannelLimit(2);
        kiwi.setStatusAnswer("status=active\noffline=no\nname=Sim\nusers=0\nusers_max=2\n");
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        engine.setChannels(channelsOn(kiwi.port(), {14.074, 7.074}));
        engine.connectChannels(true);
        QTRY_COMPARE(engine.connectedChannels(), 2);
        QCOMPARE(kiwi.channelsInUse(), 2);
    }

    // The daily limit counts every stream from this address: one channel
    // told so stops them all, and none is tried again.
    void dailyLimitStopsEveryChannelOnTheReceiver()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        SimulatedKiwi other;
        QVERIFY(other.listen());
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        engine.setAutoReconnect(true);
        QList<ChannelConfig> channels = channelsOn(kiwi.port(), {14.074, 7.074});
        channels += channelsOn(other.port(), {10.136});
        engine.setChannels(channels);
        engine.connectChannels(true);
        QTRY_COMPARE(engine.connectedChannels(), 3);

        kiwi.stopAudio("MSG ip_limit=60%2C127.0.0.1");
        QTRY_VERIFY(!engine.channels().at(0)->probing() && !engine.channels().at(1)->probing());
        QVERIFY(!engine.channels().at(0)->reconnectPlanned());
        QVERIFY(!engine.channels().at(1)->reconnectPlanned());
        QVERIFY(engine.channels().at(2)->streaming());
        engine.setAutoReconnect(false);
    }
};

FARLISTEN_TEST_MAIN(ChannelLimitTest)
#include "tst_channellimit.moc"
