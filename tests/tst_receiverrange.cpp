// A frequency the receiver cannot tune is refused before any stream: its
// status page says the range it tunes, and without one a KiwiSDR's 0-32 MHz
// holds.

#include "core/engine/engine.h"
#include "core/engine/receiverchannel.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/profilefile.h"
#include "support/receiverlink.h"
#include "support/testenv.h"

#include <QtTest>

class ReceiverRangeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        writeProfileWithFreeBridgePort();
    }

    void frequencyAgainstTheReceiversRange_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<double>("mhz");
        QTest::addColumn<QString>("refusal");

        const QByteArray hf = "status=active\noffline=no\nname=Sim\nbands=0-30000000\n";
        QTest::newRow("inside") << hf << 14.074 << QString();
        QTest::newRow("above the range") << hf << 50.313
                                         << QStringLiteral("50.313000 MHz is outside this receiver's range of 0–30 MHz.");
        QTest::newRow("no range, above 32 MHz")
            << QByteArray("status=active\noffline=no\nname=Sim\n") << 35.0
            << QStringLiteral("35.000000 MHz is above the 0–32 MHz a KiwiSDR tunes; this receiver did not say its "
                              "own range.");
    }

    void frequencyAgainstTheReceiversRange()
    {
        QFETCH(QByteArray, status);
        QFETCH(double, mhz);
        QFETCH(QString, refusal);
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer(status);
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QList<ChannelConfig> channels = engine.channelConfigs();
        channels.first().host = QStringLiteral("127.0.0.1");
        channels.first().port = kiwi.port();
        channels.first().frequencyMhz = mhz;
        engine.setChannels(channels);
        ReceiverChannel &channel = *engine.channels().first();
        engine.connectChannels(true);
        if (refusal.isEmpty()) {
            QTRY_VERIFY(channel.streaming());
            return;
        }
        QTRY_COMPARE(channel.refusalText(), refusal);
        QVERIFY(linkAtRest(engine));
        QVERIFY(kiwi.requestedPaths().isEmpty());
    }
};

FARLISTEN_TEST_MAIN(ReceiverRangeTest)
#include "tst_receiverrange.moc"
