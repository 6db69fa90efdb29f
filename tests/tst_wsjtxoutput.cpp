#include "core/engine/engine.h"
#include "gui/mainwindow.h"
#include "core/base/revision.h"
#include "core/base/timings.h"
#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxsettings.h"
#include "core/outputs/wsjtxudpoutput.h"
#include "core/decode/decodehistory.h"
#include "core/decode/slot.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/channeldecodes.h"
#include "support/ft8audio.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/simulatedstream.h"
#include "support/slotfeed.h"
#include "support/startedengine.h"
#include "support/testenv.h"
#include "support/profilefile.h"
#include "support/wsjtxpeers.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProcess>
#include <QAction>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

namespace {

// QSettings cannot be copied; returning it works because the object is built directly in the
// caller's place. Keep it a single return expression, as a named local would not compile.
QSettings settingsStore()
{
    return QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
}

// Call it before building a MainWindow, which reads the settings and opens its output during
// construction. Later changes go through applyWsjtxUdpSettings() or the dialog.
void storeSettings(const WsjtxUdpSettings &settings)
{
    QSettings store(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
    settings.write(store);
}

WsjtxUdpSettings enabledOn(quint16 port, const QString &id)
{
    WsjtxUdpSettings settings;
    settings.enabled = true;
    settings.port = port;
    settings.id = id;
    return settings;
}

// The schema the first channel's client writes in.
quint32 firstSchema(const Engine &engine)
{
    return engine.wsjtxOutput()->schema(firstChannel(engine).label());
}

// The channels of the tests of several clients: FT8 on 20 m, FT4 on 40 m.
QList<ChannelConfig> twoBands()
{
    return {channelOn(14.074), channelOn(7.0475, Mode::Ft4)};
}

// A slot decoded by the real jt9 from its audio, delivered as the channel's
// decoder delivers it: each slice, then the slot merged.
bool deliverDecodedSlot(ReceiverChannel &channel, ManualClock &clock, const QByteArray &audio)
{
    const DecodedSlot slot = decodeOneSlot(clock, audio);
    if (!slot.slotStartMs)
        return false;
    for (const QList<Ft8Decode> &slice : slot.slices)
        channel.deliverSlice(slot.slotStartMs, slice);
    channel.deliverSlot(slot.slotStartMs, slot.merged());
    return true;
}

QAction *udpSettingsCommand(MainWindow &window)
{
    return menuCommand(window, QStringLiteral("WSJT-X UDP Output..."));
}

// Three signals, one of them in the overlap of two decode slices.
const QStringList slotMessages{QStringLiteral("W9XYZ K1ABC -11"), QStringLiteral("CQ K1ABC FN42"),
                               QStringLiteral("DL1AA G4ABC JO22")};

const QByteArray &slotAudio()
{
    // Built at the first call and kept for the whole run, so the tests that decode share one
    // recording and the reference stays valid. The 775 and 0.1 of the first signal come back as Df
    // and Dt in the daemon's output.
    static const QByteArray audio = ft8SlotAudio({{slotMessages.at(0), 775, 0.1, -8},
                                                  {slotMessages.at(1), 1500, 0.0, -8},
                                                  {slotMessages.at(2), 2500, -0.1, -8}});
    return audio;
}

// The Status for settings from enabledOn(), which leaves call and grid empty.
Wsjtx::Status statusAt(quint64 hz, bool decoding)
{
    return {hz, QString(), QString(), decoding};
}

} // namespace

class WsjtxOutputTest : public QObject
{
    Q_OBJECT

    ManualClock clock{quarterMinuteMs};
    // Holds the capture files of the decoding tests and is deleted with the test object.
    QTemporaryDir folder;

    // Asks the open output for a Status in schema 3, after everything the
    // listener sent it before: the output answers in order, so once that
    // Status is in, any answer to an earlier datagram is in too. True when it
    // came right after the expected ones.
    bool outputSentinelFollows(Listener &listener, int expectedBefore)
    {
        // Replays are limited by this clock, so without the step the marker Replay could go
        // unanswered and the wait would run out.
        clock.advance(1000); // past the Replay limit
        // A Heartbeat announcing schema 3 goes ahead of the Replay, so the Status that answers can
        // be told by its schema from earlier answers in schema 2. The id must be "T", the table
        // empty and the schema still 2 beforehand; afterwards it stays 3, so call this last.
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000000 00000001 54 00000003"));
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        const auto last = [&listener] { return listener.received.size() - 1; };
        // last() is an index: with expectedBefore 3 the marker must be at index 3, the fourth
        // datagram. An unexpected answer would push it to 4 and fail the final comparison.
        return QTest::qWaitFor([&] { return last() >= expectedBefore && listener.schema(last()) == 3; })
               && last() == expectedBefore;
    }

    // The engine's first channel on a simulated receiver that plays the
    // slot's audio in every slot, on the program clock, from 3 s before a
    // quarter minute on; the clock runs until the channel has cut
    // that slot and sent it to jt9 (early passes off). Its start, or 0.
    qint64 streamSlotFrom(Engine &engine, SimulatedKiwi &kiwi, const QByteArray &audio)
    {
        const qint64 slotStart = (clock.nowMs() / Slot::lengthMs + 2) * Slot::lengthMs;
        clock.set(slotStart - 3000);
        // The program's clock stands while jt9 works; the stream must not
        // count that as a stall.
        Timings::current().link.stallTimeoutMs = 10 * 60000;
        const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
        kiwi.audio().addRecording(QVector<qint16>(samples, samples + audio.size() / 2));
        DecodeSettings settings = engine.decodeSettings();
        settings.earlyDecodes = false;
        engine.setDecodeSettings(settings);
        if (!connectOnProgramClock(engine, kiwi, folder.filePath(QStringLiteral("capture"))))
            return 0;
        const ReceiverChannel &channel = firstChannel(engine);
        while (!channel.decoding() && clock.nowMs() < slotStart + Slot::lengthMs + 3000) {
            qint64 from = clock.nowMs();
            clock.advance(50);
            if (!runStreamUntil(kiwi, channel, from, clock.nowMs()))
                return 0;
        }
        return channel.decoding() ? slotStart : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first window exists. Building the audio here makes a failure of
        // the generator show as such and not as missing decodes later.
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        QVERIFY(!slotAudio().isEmpty());
    }

    void init()
    {
        // heartbeatRepeats() shortens an interval and most tests store settings; both would carry
        // over to the next test without this.
        Timings::current() = Timings();
        settingsStore().remove(QStringLiteral("udp"));
        writeProfileWithFreeBridgePort();
    }

    // The whole road: a slot of real FT8 audio, decoded by the real jt9 in
    // four slices and delivered as the channel's, reaches the reference
    // server as one decode per signal.
    void udpDaemonSeesEveryDecodeOnce()
    {
        UdpDaemon daemon;
        QVERIFY2(daemon.ready(), "udp_daemon did not start");
        const QString id = QStringLiteral("Farlisten test");
        storeSettings(enabledOn(daemon.port, id));
        auto engine = startedEngine();
        MainWindow window(*engine);
        QVERIFY(engine->wsjtxOutput()->isOpen());
        QVERIFY(daemon.discovers(id));
        const QString discovered = daemon.outputLines().first();
        QVERIFY2(discovered.contains(QStringLiteral(" v1.03")), qPrintable(discovered));
        if (!buildRevision().isEmpty())
            QVERIFY2(discovered.endsWith(QStringLiteral(" (%1)").arg(buildRevision())),
                     qPrintable(discovered));
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Dial frequency changed to 14074000")), 1);
        QCOMPARE(daemon.count(instance(id), QStringLiteral("Mode changed to FT8")), 1);
        QTRY_COMPARE(firstSchema(*engine), quint32(3));

        QVERIFY(deliverDecodedSlot(firstChannel(*engine), clock, slotAudio()));
        QTRY_COMPARE(window.shownRows().size(), slotMessages.size());
        for (const QString &message : slotMessages)
            QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Decoded ") + message), 1);
        QCOMPARE(daemon.outputLines().filter(QStringLiteral("Decoded ")).size(), slotMessages.size());
        QVERIFY2(daemon.errors.contains(QStringLiteral("Dt: 0.1 Df: 775 mode: \"~\"")),
                 qPrintable(daemon.errors));

        // A connection request on another frequency of the band tells it.
        ChannelConfig elsewhere = engine->channelConfigs().first();
        elsewhere.host = QStringLiteral("127.0.0.1");
        elsewhere.port = freeLoopbackPort();
        elsewhere.frequencyMhz = 14.080;
        engine->setChannels({elsewhere});
        engine->connectChannels(true);
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Dial frequency changed to 14080000")), 1);

        engine.reset();
        QTRY_COMPARE(daemon.count(QStringLiteral("Removed WSJT-X instance: ") + instance(id), QString()),
                     1);
        QCOMPARE(daemon.outputLines().filter(QStringLiteral("Decoded ")).size(), slotMessages.size());
    }

    // The reference server reads what WSJT-X sends for these jt9 lines: the
    // message field with its padding and marks, and the "?" as low
    // confidence.
    void udpDaemonReadsWhatWsjtxSends()
    {
        UdpDaemon daemon;
        QVERIFY2(daemon.ready(), "udp_daemon did not start");
        const QString id = QStringLiteral("Marks test");
        storeSettings(enabledOn(daemon.port, id));
        const auto engine = startedEngine();
        QVERIFY(daemon.discovers(id));
        showSlot(firstChannel(*engine), QStringLiteral("12:30:15"),
                 {QStringLiteral("123015 -15  0.2  900 ~  CQ B7ZML NJ59                         a1"),
                  QStringLiteral("123015 -20  0.1 1300 ~  QB1CD QB2EF R-05                    ? a2")});
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Decoded CQ B7ZML NJ59                         a1")), 1);
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Decoded QB1CD QB2EF R-05                    ? a2")), 1);
        QTRY_VERIFY(daemon.errors.contains(QStringLiteral("snr: -20 Dt: 0.1 Df: 1300 mode: \"~\" Confidence: low")));
        QVERIFY2(daemon.errors.contains(QStringLiteral("snr: -15 Dt: 0.2 Df: 900 mode: \"~\" Confidence: high")),
                 qPrintable(daemon.errors));
    }

    // Two channels are two instances to the reference server, each under
    // the id and its channel's label (its band, and its mode when not FT8), each with its own dial frequency and mode, and
    // each channel's decodes come from its own instance.
    void udpDaemonSeesEveryChannelAsAnInstance()
    {
        UdpDaemon daemon;
        QVERIFY2(daemon.ready(), "udp_daemon did not start");
        const QString id = QStringLiteral("Channels test");
        storeSettings(enabledOn(daemon.port, id));
        const auto engine = startedEngine(twoBands());
        QCOMPARE(engine->channels().size(), 2);
        const QString twenty = id + QStringLiteral(" 20m");
        const QString forty = id + QStringLiteral(" 40m FT4");
        QVERIFY(daemon.discovers(twenty));
        QVERIFY(daemon.discovers(forty));
        QTRY_COMPARE(daemon.count(instance(twenty), QStringLiteral("Dial frequency changed to 14074000")), 1);
        QTRY_COMPARE(daemon.count(instance(forty), QStringLiteral("Dial frequency changed to 7047500")), 1);
        QCOMPARE(daemon.count(instance(twenty), QStringLiteral("Mode changed to FT8")), 1);
        QTRY_COMPARE(daemon.count(instance(forty), QStringLiteral("Mode changed to FT4")), 1);

        showSlot(*engine->channels().at(0), QStringLiteral("12:30:15"),
                 {QStringLiteral("123015 -15  0.2  900 ~  CQ K1ABC FN42")});
        showSlot(*engine->channels().at(1), QStringLiteral("12:30:22.5"),
                 {QStringLiteral("123022  -7  0.1 1100 +  CQ W9XYZ EN37")});
        QTRY_COMPARE(daemon.count(instance(twenty), QStringLiteral("Decoded CQ K1ABC FN42")), 1);
        QTRY_COMPARE(daemon.count(instance(forty), QStringLiteral("Decoded CQ W9XYZ EN37")), 1);
        QCOMPARE(daemon.outputLines().filter(QStringLiteral("Decoded ")).size(), 2);
        QTRY_VERIFY2(daemon.errors.contains(QStringLiteral("snr: -7 Dt: 0.1 Df: 1100 mode: \"+\"")),
                     qPrintable(daemon.errors));
        QVERIFY2(daemon.errors.contains(QStringLiteral("snr: -15 Dt: 0.2 Df: 900 mode: \"~\"")),
                 qPrintable(daemon.errors));
    }

    // Status says decoding while the slot is out to jt9; the slot's decodes
    // come before the Status that ends it.
    void slotDecodeIsFramedByStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        SimulatedKiwi kiwi;
        const qint64 slotStart = streamSlotFrom(*engine, kiwi, slotAudio());
        QVERIFY(slotStart);
        QTRY_COMPARE_WITH_TIMEOUT(listener.received.size(), 2 + 1 + slotMessages.size() + 1, 120000);

        const auto received = [&](int index) { return listener.received.at(index).data(); };
        QCOMPARE(received(2), Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, true)));
        const QList<DecodeRow> &rows = firstChannel(*engine).history().rows();
        QCOMPARE(rows.size(), slotMessages.size());
        for (int row = 0; row < slotMessages.size(); ++row) {
            QCOMPARE(rows.at(row).slotStartMs, slotStart);
            QCOMPARE(rows.at(row).message, slotMessages.at(row));
            const std::optional<Wsjtx::Decode> decode =
                Wsjtx::decodeOf(rows.at(row).slotStartMs, rows.at(row).decode, Mode::Ft8, true);
            QVERIFY(decode && decode->time.isValid());
            QCOMPARE(received(3 + row), Wsjtx::decodeMessage(2, QStringLiteral("T"), *decode));
        }
        QCOMPARE(received(3 + slotMessages.size()),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));
    }

    // A link that ends while its slot is out to jt9 ends the decoding
    // Status; ending it again sends nothing.
    void resetEndsTheDecodingStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        SimulatedKiwi kiwi;
        QVERIFY(streamSlotFrom(*engine, kiwi, QByteArray(Slot::byteCount, 0)));
        ReceiverChannel &channel = firstChannel(*engine);
        QVERIFY(channel.decoding());
        channel.disconnectReceiver(false);
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, true)));
        QCOMPARE(listener.received.at(3).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));
        channel.disconnectReceiver(false);
        // A Clear queued behind whatever the second reset queued comes next.
        QMetaObject::invokeMethod(engine.get(), [&engine] { engine->clearDecodes(); }, Qt::QueuedConnection);
        QTRY_COMPARE(listener.received.size(), 5);
        QCOMPARE(listener.message(4).type, quint32(Wsjtx::Type::Clear));
    }

    void replayResendsTheTableThenClearEmptiesIt()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        showSlot(firstChannel(*engine), QStringLiteral("12:30:00"), {jt9Line(-12, "0.3", 1234, "CQ DX QB1CD FN42")});
        showSlot(firstChannel(*engine), QStringLiteral("12:30:15"),
                 {jt9Line(-3, "-0.2", 600, "QB1CD  QB2EF  R-05"), QStringLiteral("not a decode")});
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.received.at(3).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {true, QTime(12, 30, 15), -3, -0.2, 600, QStringLiteral("QB1CD  QB2EF  R-05")}));

        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        QTRY_COMPARE(listener.received.size(), 7);
        QCOMPARE(listener.received.at(4).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {false, QTime(12, 30, 0), -12, 0.3, 1234, QStringLiteral("CQ DX QB1CD FN42")}));
        QCOMPARE(listener.received.at(5).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {false, QTime(12, 30, 15), -3, -0.2, 600, QStringLiteral("QB1CD  QB2EF  R-05")}));
        QCOMPARE(listener.received.at(6).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));

        engine->clearDecodes();
        QTRY_COMPARE(listener.received.size(), 8);
        QCOMPARE(listener.received.at(7).data(), Wsjtx::clearMessage(2, QStringLiteral("T")));
        clock.advance(1000);
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        QTRY_COMPARE(listener.received.size(), 9);
        QCOMPARE(listener.message(8).type, quint32(Wsjtx::Type::Status));
    }

    // As WSJT-X sends them: jt9's line from the message on, marks included,
    // low confidence from its "?"; the table shows the text as always.
    void decodeCarriesWhatWsjtxSends()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        MainWindow window(*engine);
        QTRY_COMPARE(listener.received.size(), 2);
        showSlot(firstChannel(*engine), QStringLiteral("12:30:15"),
                 {jt9Line(-15, "0.2", 900, "CQ B7ZML NJ59 a1"), jt9Line(-20, "0.1", 1300, "QB1CD QB2EF R-05 ? a2")});
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {true, QTime(12, 30, 15), -15, 0.2, 900, QStringLiteral("CQ B7ZML NJ59 a1"), false}));
        QCOMPARE(listener.received.at(3).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {true, QTime(12, 30, 15), -20, 0.1, 1300, QStringLiteral("QB1CD QB2EF R-05 ? a2"), true}));
        // Low confidence, then off air: the last two bytes.
        QVERIFY(listener.received.at(3).data().endsWith(QByteArray("a2\x01\x00", 4)));
        const auto *table = window.findChild<QTableWidget *>();
        QCOMPARE(table->item(0, 4)->text(), QStringLiteral("CQ B7ZML NJ59 a1"));
        QCOMPARE(table->item(1, 4)->text(), QStringLiteral("QB1CD QB2EF R-05 ? a2"));
    }

    void firstDatagramIsHeartbeatThenStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        QCOMPARE(listener.message(0).type, quint32(Wsjtx::Type::Heartbeat));
        QCOMPARE(listener.schema(0), Wsjtx::initialSchema);
        QCOMPARE(listener.message(1).type, quint32(Wsjtx::Type::Status));
        QCOMPARE(listener.received.at(1).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));

        engine.reset();
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(), Wsjtx::closeMessage(2, QStringLiteral("T")));
    }

    void replayIsAnsweredInTheServersSchema()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);

        // Messages of other types, or damaged, change nothing; a server that
        // sends under its own id ("U") is heard as WSJT-X hears it.
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000008 00000001 54 01"));
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000004"));
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000000 00000001 55 00000003"));
        QTRY_COMPARE(firstSchema(*engine), quint32(3));
        QCOMPARE(listener.received.size(), 2);

        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 55"));
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(3, QStringLiteral("T"), statusAt(14074000, false)));
    }

    // Every channel is a client of its own: its Status under its own id
    // with its own dial frequency and mode ("FT4", and "+" in its
    // decodes), its decodes under that id, and a Replay to that id answered
    // with that channel's decodes alone.
    void everyChannelIsAClientOfItsOwn()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine(twoBands());
        const QString twenty = QStringLiteral("T 20m");
        const QString forty = QStringLiteral("T 40m FT4");
        QTRY_COMPARE(listener.received.size(), 4);
        const QByteArray twentyStatus =
            Wsjtx::statusMessage(2, twenty, Wsjtx::Status{14074000, QString(), QString(), false, Mode::Ft8});
        const QByteArray fortyStatus =
            Wsjtx::statusMessage(2, forty, Wsjtx::Status{7047500, QString(), QString(), false, Mode::Ft4});
        QCOMPARE(listener.message(0).type, quint32(Wsjtx::Type::Heartbeat));
        QCOMPARE(listener.received.at(1).data(), twentyStatus);
        QCOMPARE(listener.message(2).type, quint32(Wsjtx::Type::Heartbeat));
        QCOMPARE(listener.message(2).id, forty);
        QCOMPARE(listener.received.at(3).data(), fortyStatus);

        showSlot(*engine->channels().at(0), QStringLiteral("12:30:15"), {jt9Line(-12, "0.3", 1234, "CQ DX QB1CD FN42")});
        showSlot(*engine->channels().at(1), QStringLiteral("12:30:22.5"),
                 {QStringLiteral("123022  -7  0.1 1100 +  CQ W9XYZ EN37")});
        const Wsjtx::Decode twentyDecode{true, QTime(12, 30, 15), -12, 0.3, 1234, QStringLiteral("CQ DX QB1CD FN42")};
        Wsjtx::Decode fortyDecode{true, QTime(12, 30, 22), -7, 0.1, 1100, QStringLiteral("CQ W9XYZ EN37"), false,
                                  Mode::Ft4};
        QTRY_COMPARE(listener.received.size(), 6);
        QCOMPARE(listener.received.at(4).data(), Wsjtx::decodeMessage(2, twenty, twentyDecode));
        QCOMPARE(listener.received.at(5).data(), Wsjtx::decodeMessage(2, forty, fortyDecode));

        // A Replay under "T 40m FT4".
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000009") + forty.toUtf8());
        QTRY_COMPARE(listener.received.size(), 8);
        fortyDecode.isNew = false;
        QCOMPARE(listener.received.at(6).data(), Wsjtx::decodeMessage(2, forty, fortyDecode));
        QCOMPARE(listener.received.at(7).data(), fortyStatus);
        QVERIFY(listener.sentinelFollows(8));
    }

    // Replays within a second of the last one answered get no answer.
    void replayIsAnsweredAtMostOncePerSecond()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        const QByteArray replay = QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54");
        for (int i = 0; i < 5; ++i)
            listener.answer(replay);
        QTRY_COMPARE(listener.received.size(), 3);
        clock.advance(999);
        listener.answer(replay);
        clock.advance(1);
        listener.answer(replay);
        QTRY_COMPARE(listener.received.size(), 4);
        listener.answer(replay);
        clock.advance(1000);
        listener.answer(replay);
        QTRY_COMPARE(listener.received.size(), 5);
        QVERIFY(outputSentinelFollows(listener, 5));
    }

    // Only the configured listener is heard, on a socket that only this
    // computer can reach: a Heartbeat or Replay from another address, even a
    // loopback one, changes nothing.
    void otherSendersAreIgnored()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        const quint16 outputPort = quint16(listener.received.first().senderPort());
        QUdpSocket beside;
        QVERIFY2(beside.bind(QHostAddress(QStringLiteral("127.0.0.2")), outputPort, QUdpSocket::DontShareAddress),
                 qPrintable(beside.errorString()));
        beside.close();

        QUdpSocket foreign;
        QVERIFY(foreign.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        const QHostAddress output(QHostAddress::LocalHost);
        foreign.writeDatagram(QByteArray::fromHex("adbccbda 00000003 00000000 00000001 54 00000003"), output, outputPort);
        foreign.writeDatagram(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"), output, outputPort);
        // The listener's own Replay comes after them on the same socket.
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));
        QCOMPARE(firstSchema(*engine), quint32(2));
        QVERIFY(outputSentinelFollows(listener, 3));
    }

    void heartbeatRepeats()
    {
        QCOMPARE(Timings().wsjtx.heartbeatMs, 15000);
        const int intervalMs = 1000;
        Timings::current().wsjtx.heartbeatMs = intervalMs;
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        // Half an interval after the opening and half an interval after the
        // first heartbeat: a heartbeat that came before its interval was
        // over would come before the test's own datagram.
        QTimer::singleShot(intervalMs / 2, [&listener] { listener.sendSentinel(); });
        QTimer::singleShot(intervalMs * 3 / 2, [&listener] { listener.sendSentinel(); });
        QTRY_COMPARE(listener.received.size(), 6);
        QVERIFY(listener.isSentinel(2));
        QCOMPARE(listener.message(3).type, quint32(Wsjtx::Type::Heartbeat));
        QVERIFY(listener.isSentinel(4));
        QCOMPARE(listener.message(5).type, quint32(Wsjtx::Type::Heartbeat));
    }

    void disabledOutputSendsNothing()
    {
        Listener listener;
        WsjtxUdpSettings settings = enabledOn(listener.port(), QStringLiteral("T"));
        settings.enabled = false;
        storeSettings(settings);
        {
            const auto engine = startedEngine();
            QVERIFY(!engine->wsjtxOutput()->isOpen());
            engine->wsjtxOutput()->sendStatus(firstChannel(*engine).label(), false);
            engine->clearDecodes();
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(listener.sentinelFollows(0));
    }

    void unusableSettingsLogOneLine_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("port 0") << "udp/port" << QVariant(0)
                                << "WSJT-X UDP output not started: The port 0 cannot be used; it must "
                                   "be from 1 to 65535.";
        QTest::newRow("port 65536") << "udp/port" << QVariant(65536)
                                    << "WSJT-X UDP output not started: The port 65536 cannot be used; "
                                       "it must be from 1 to 65535.";
        QTest::newRow("url") << "udp/address" << QVariant(QStringLiteral("udp://shack.lan"))
                             << "WSJT-X UDP output not started: The server address "
                                "\"udp://shack.lan\" is neither an IP address nor a host name.";
        QTest::newRow("call") << "udp/myCall" << QVariant(QStringLiteral("XX!!"))
                              << "WSJT-X UDP output not started: My call must be letters, digits and \"/\", "
                                 "such as K1ABC.";
    }

    void unusableSettingsLogOneLine()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, line);
        storeSettings(enabledOn(2237, QStringLiteral("T")));
        settingsStore().setValue(key, value);
        ActivityCapture activity;
        const auto engine = startedEngine();
        engine->wsjtxOutput()->sendStatus(firstChannel(*engine).label(), false);
        QVERIFY(!engine->wsjtxOutput()->isOpen());
        QCOMPARE(activity.count(line), 1);
        QCOMPARE(activity.lines().filter(QStringLiteral("WSJT-X")).size(), 1);
    }

    void dialogStoresAndStartsOutput()
    {
        Listener listener;
        const auto engine = startedEngine();
        MainWindow window(*engine);
        QVERIFY(!engine->wsjtxOutput()->isOpen());
        ModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog || dialog->windowTitle() != QStringLiteral("WSJT-X UDP Output"))
                return false;
            dialog->findChild<QCheckBox *>(QStringLiteral("udpEnabled"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("udpPort"))->setValue(listener.port());
            dialog->findChild<QLineEdit *>(QStringLiteral("udpMyCall"))->setText(QStringLiteral(" qb1cd "));
            dialog->findChild<QLineEdit *>(QStringLiteral("udpMyGrid"))->setText(QStringLiteral("FN42"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        udpSettingsCommand(window)->trigger();
        QCOMPARE(watcher.titles(), QStringList{QStringLiteral("WSJT-X UDP Output")});

        const WsjtxUdpSettings stored = WsjtxUdpSettings::read(settingsStore());
        QCOMPARE(stored.enabled, true);
        QCOMPARE(stored.port, int(listener.port()));
        QCOMPARE(stored.myCall, QStringLiteral("QB1CD"));
        QCOMPARE(stored.myGrid, QStringLiteral("FN42"));
        QVERIFY(engine->wsjtxOutput()->isOpen());
        QTRY_COMPARE(listener.received.size(), 2);
        QCOMPARE(listener.message(0).type, quint32(Wsjtx::Type::Heartbeat));
        QCOMPARE(listener.received.at(1).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("TORV Farlisten"),
                                      {14074000, QStringLiteral("QB1CD"), QStringLiteral("FN42"), false}));
    }

    void changedCallsAreToldByStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        const auto engine = startedEngine();
        QTRY_COMPARE(listener.received.size(), 2);
        WsjtxUdpSettings changed = enabledOn(listener.port(), QStringLiteral("T"));
        changed.myCall = QStringLiteral("QB1CD");
        engine->applyWsjtxUdpSettings(changed);
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"),
                                      {14074000, QStringLiteral("QB1CD"), QString(), false}));
        engine->applyWsjtxUdpSettings(changed);
        engine->clearDecodes();
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.message(3).type, quint32(Wsjtx::Type::Clear));
    }

    void switchingOffSendsCloseOnce()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        ActivityCapture activity;
        {
            const auto engine = startedEngine();
            QTRY_COMPARE(listener.received.size(), 2);
            WsjtxUdpSettings off = enabledOn(listener.port(), QStringLiteral("T"));
            off.enabled = false;
            engine->applyWsjtxUdpSettings(off);
            QVERIFY(!engine->wsjtxOutput()->isOpen());
            QVERIFY(!WsjtxUdpSettings::read(settingsStore()).enabled);
            QCOMPARE(activity.count(QStringLiteral("WSJT-X UDP output stopped")), 1);
        }
        QVERIFY(listener.sentinelFollows(3));
        QCOMPARE(listener.message(2).type, quint32(Wsjtx::Type::Close));
    }

    void dialogKeepsBadSettingsOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("host and port") << "udpAddress" << "shack:2237"
                                       << "The server address \"shack:2237\" is neither an IP address nor a "
                                          "host name.";
        QTest::newRow("call") << "udpMyCall" << "xx!!" << "My call must be letters, digits and \"/\", such as K1ABC.";
        QTest::newRow("grid") << "udpMyGrid" << "ZZ99zz"
                              << "My grid must be 4 or 6 Maidenhead characters, such as FN42 or FN42hn.";
    }

    void dialogKeepsBadSettingsOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        const auto engine = startedEngine();
        MainWindow window(*engine);
        QString shown;
        bool stayedOpen = false;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog)
                return false;
            dialog->findChild<QCheckBox *>(QStringLiteral("udpEnabled"))->setChecked(true);
            dialog->findChild<QLineEdit *>(field)->setText(value);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            shown = dialog->findChild<QLabel *>(QStringLiteral("udpProblem"))->text();
            stayedOpen = dialog->isVisible();
            dialog->reject();
            return true;
        });
        udpSettingsCommand(window)->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(shown, problem);
        QVERIFY(!engine->wsjtxOutput()->isOpen());
        QVERIFY(!settingsStore().contains(QStringLiteral("udp/enabled")));
    }
};

FARLISTEN_TEST_MAIN(WsjtxOutputTest)
#include "tst_wsjtxoutput.moc"
