#include "core/base/clock.h"
#include "core/base/settingsstore.h"
#include "core/decode/decodelines.h"
#include "core/decode/delaycorrection.h"
#include "core/decode/slot.h"
#include "core/decode/slotcapture.h"
#include "core/engine/engine.h"
#include "core/link/adpcmstep.h"
#include "core/link/framerules.h"
#include "core/link/receivermessage.h"
#include "core/store/datapaths.h"
#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/markedaudio.h"
#include "support/profilefile.h"
#include "support/simulatedstream.h"
#include "support/testenv.h"
#include "support/windowstatus.h"

#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr qint64 hourMs = 3600000;

// Tally over the slots of one run. A slot whose mark is not found leaves worstMs as it is, so
// worstMs alone can read 0 on useless audio; unmarked has to be checked along with it.
struct SlotErrors
{
    int slots = 0;
    int unmarked = 0;
    double worstMs = 0;

    void add(const QByteArray &audio)
    {
        ++slots;
        double error = 0;
        if (slotStartErrorMs(audio, &error))
            worstMs = std::max(worstMs, std::abs(error));
        else
            ++unmarked;
    }
};

SndProducer::Settings stream(double rate, int networkDelayMs = 0)
{
    SndProducer::Settings settings;
    settings.sampleRate = rate;
    settings.networkDelayMs = networkDelayMs;
    return settings;
}

// Sorted, so that a slot's decodes compare equal to the messages sent whatever order they were
// printed in. Repeats are kept, so a message decoded twice does not match a band that sent it
// once.
QStringList decodedMessages(const QStringList &lines)
{
    QStringList messages;
    for (const QString &line : lines) {
        const Ft8Decode decode = parseDecodeLine(line);
        if (decode.valid)
            messages << decode.messageKey;
    }
    messages.sort();
    return messages;
}

} // namespace

class ReceiverTimingTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = quarterMinuteMs;
    QTemporaryDir folder;

    // The engine on a simulated receiver that streams on the program clock.
    void connectTo(Engine &engine, SimulatedKiwi &kiwi)
    {
        QString failure;
        QVERIFY2(engine.start(StartOptions(), &failure), qPrintable(failure));
        QVERIFY(connectOnProgramClock(engine, kiwi, folder.filePath(QStringLiteral("capture"))));
    }

private Q_SLOTS:
    void init()
    {
        fakeNow = quarterMinuteMs + 3700;
        Clock::setSource([this] { return fakeNow; });
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    void cleanup()
    {
        Clock::setSource({});
    }

    void rates_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("current firmware") << 11999.028;
        QTest::newRow("older firmware") << 12001.188;
        QTest::newRow("wide") << 20251.094;
    }

    // Two hours on each receiver rate: the slots the capture hands to the
    // decoder, fed the receiver's frames as they arrive, all start within
    // 25 ms of their quarter minutes, which the receiver marks in its audio.
    // Over the link the channel learns the rate, and the windows show it.
    void slotsStayOnQuarterMinutes_data() { rates_data(); }

    void slotsStayOnQuarterMinutes()
    {
        QFETCH(double, rate);
        AudioLoop audio;
        audio.addRecording(markedRecording());
        SndProducer receiver(stream(rate), audio, fakeNow);
        SlotCapture capture;
        capture.setFolder(folder.filePath(QStringLiteral("capture")));
        capture.takeReceiverMessage(
            parseReceiverMessage(QStringLiteral("MSG sample_rate=%1").arg(rate, 0, 'f', 6).toLatin1()));
        SlotErrors errors;
        QObject::connect(&capture, &SlotCapture::slotCut,
                         [&errors](qint64, const QByteArray &audio) { errors.add(audio); });
        for (; fakeNow < quarterMinuteMs + 2 * hourMs; fakeNow += 500)
            for (const QByteArray &frame : receiver.framesDue(fakeNow))
                QVERIFY(capture.takeSndFrame(frame, fakeNow).armError.isEmpty());
        QCOMPARE(errors.slots, 478);
        QCOMPARE(errors.unmarked, 0);
        QVERIFY2(errors.worstMs <= 25, qPrintable(QString::number(errors.worstMs)));

        SimulatedKiwi kiwi;
        kiwi.setStreamSettings(stream(rate));
        kiwi.audio().addRecording(markedRecording());
        Engine engine;
        ActivityCapture activity;
        connectTo(engine, kiwi);
        QVERIFY(runStreamUntil(kiwi, *engine.channels().first(), fakeNow, fakeNow + 60000, 500));
        QVERIFY(activity.contains(QStringLiteral("Receiver audio rate %1 samples/s: converted to 12000 samples/s.")
                                      .arg(rate, 0, 'f', 3)));
        MainWindow window(engine);
        window.showStationDisplay();
        window.showStatusLog();
        const QString timing = QStringLiteral("Audio rate: %1 samples/s, delay correction 0.00 s").arg(rate, 0, 'f', 3);
        QVERIFY2(stationSummaryText(window).split(QLatin1Char('\n')).contains(timing), qPrintable(stationSummaryText(window)));
        QVERIFY2(statusLogText(window).split(QLatin1Char('\n')).contains(timing), qPrintable(statusLogText(window)));
    }

    // The same receivers with the slots counted in samples from the first
    // boundary on, as without the true rate: they drift off.
    void countedSlotsDrift_data() { rates_data(); }

    // Cuts by count alone. A slot of 180000 samples at 11999.028 samples/s lasts 15.0012 s, so
    // each boundary falls about 1.2 ms later than the one before; after 480 slots the error is
    // near 583 ms, well past the 300 ms asked for.
    void countedSlotsDrift()
    {
        QFETCH(double, rate);
        AudioLoop audio;
        audio.addRecording(markedRecording());
        SndProducer receiver(stream(rate), audio, fakeNow);
        SlotErrors errors;
        CountedSlots counted([&errors](const QByteArray &audio) { errors.add(audio); });
        // The ADPCM state runs on from frame to frame, so both values live outside the loops;
        // starting them anew for a frame would spoil its samples.
        int stepIndex = 0;
        int predictor = 0;
        for (; fakeNow < quarterMinuteMs + 2 * hourMs; fakeNow += 100) {
            for (const QByteArray &frame : receiver.framesDue(fakeNow)) {
                QVector<qint16> samples;
                for (int i = FrameRules::sndHeaderSize; i < frame.size(); ++i) {
                    samples << ImaAdpcm::decodeStep(quint8(frame.at(i)), stepIndex, predictor);
                    samples << ImaAdpcm::decodeStep(quint8(frame.at(i)) >> 4, stepIndex, predictor);
                }
                counted.take(fakeNow, samples);
            }
        }
        QVERIFY(errors.slots > 0);
        // A drift can also carry the mark out of reach, which shows as an unmarked slot and not as
        // a large error, so either result counts.
        QVERIFY2(errors.worstMs > 300 || errors.unmarked > 0, qPrintable(QString::number(errors.worstMs)));
    }

    // Behind 1.5 s of network delay the real jt9 first reports DT near 1.5;
    // those first decodes agree, so the correction goes there in one move,
    // DT is near 0 again, and every slot decodes every message sent in it.
    void delayCorrectionBringsDtBack()
    {
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        const QList<QList<Ft8Signal>> bands{busyBand(12), busyBand(24).mid(12)};
        SimulatedKiwi kiwi;
        kiwi.setStreamSettings(stream(11999.028, 1500));
        for (const QList<Ft8Signal> &band : bands) {
            const QByteArray audio = ft8SlotAudio(band);
            QCOMPARE(audio.size(), Slot::byteCount);
            const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
            kiwi.audio().addRecording(QVector<qint16>(samples, samples + Slot::sampleCount));
        }
        Engine engine;
        ActivityCapture activity;
        connectTo(engine, kiwi);
        ReceiverChannel &channel = *engine.channels().first();
        QList<QPair<qint64, QStringList>> decoded;
        QObject::connect(&channel, &ReceiverChannel::slotDecoded,
                         [&decoded](qint64 slotStart, const QList<Ft8Decode> &decodes) {
                             decoded.append({slotStart, decodeLinesOf(decodes)});
                         });
        // jt9 takes real seconds; the program's clock waits for it at each
        // second, as a slot's decodes are in long before the next boundary.
        while (fakeNow < quarterMinuteMs + 11 * Slot::lengthMs + 2000) {
            QVERIFY(runStreamUntil(kiwi, channel, fakeNow, fakeNow + 1000, 100));
            QTRY_VERIFY_WITH_TIMEOUT(!channel.decoding(), 120000);
        }

        QCOMPARE(channel.slotTiming().delay.correctionMs(), 1500);
        const QStringList changes = activity.lines().filter(QStringLiteral("Receiver delay correction"));
        QCOMPARE(changes, (QStringList{
                              "Receiver delay correction 1.50 s (was 0.00 s): median DT 1.50 s of 12 decodes.",
                          }));
        // The slot that followed the last change is the first cut under 1.5 s.
        const QString lastMove = activity.lines().filter(QStringLiteral(" realigned to its quarter minute: ")).last();
        const QString settledLabel = lastMove.section(QLatin1Char(' '), 1, 1);
        QVERIFY(decoded.size() >= 9);
        QVector<double> settled;
        bool settling = true;
        for (const auto &slot : decoded) {
            const QList<Ft8Signal> &band = bands.at(int(slot.first / Slot::lengthMs % bands.size()));
            QCOMPARE(decodedMessages(slot.second), sortedMessages(band));
            settling = settling && slotLabel(slot.first) != settledLabel;
            if (!settling)
                for (const double dt : decodeDts(parseDecodeLines(slot.second)))
                    settled << std::abs(dt);
        }
        QVERIFY(settled.size() >= 3 * 12);
        QVERIFY2(DelayRule::median(settled) <= 0.2, qPrintable(QString::number(DelayRule::median(settled))));
    }

    void delayCorrectionSetting()
    {
        QVERIFY(delayCorrectionFromSetting(QVariant()));
        QVERIFY(delayCorrectionFromSetting(true));
        QVERIFY(!delayCorrectionFromSetting(false));
        QVERIFY(!delayCorrectionFromSetting(QStringLiteral("false")));
        QVERIFY(delayCorrectionFromSetting(QStringLiteral("maybe")));
        {
            Engine engine;
            QVERIFY(engine.start(StartOptions(), nullptr));
            QVERIFY(engine.decodeSettings().delayCorrection);
            DecodeSettings settings = engine.decodeSettings();
            settings.delayCorrection = false;
            engine.setDecodeSettings(settings);
            QVERIFY(!engine.channels().first()->slotTiming().delay.enabled());
            QCOMPARE(readSetting(QStringLiteral("decoder/delayCorrection")).toBool(), false);
        }
        Engine restarted;
        QVERIFY(restarted.start(StartOptions(), nullptr));
        QVERIFY(!restarted.decodeSettings().delayCorrection);
        QVERIFY(!restarted.channels().first()->slotTiming().delay.enabled());
        DecodeSettings settings = restarted.decodeSettings();
        settings.delayCorrection = true;
        restarted.setDecodeSettings(settings);
        QCOMPARE(readSetting(QStringLiteral("decoder/delayCorrection")).toBool(), true);
    }
};

FARLISTEN_TEST_MAIN(ReceiverTimingTest)
#include "tst_receivertiming.moc"
