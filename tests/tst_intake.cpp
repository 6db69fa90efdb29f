#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/decode/slot.h"
#include "core/decode/slottiming.h"
#include "core/engine/engine.h"
#include "core/link/adpcmstep.h"
#include "core/link/framelog.h"
#include "core/link/sndaudio.h"
#include "core/store/datapaths.h"
#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/profilefile.h"
#include "support/receiverlink.h"
#include "support/simulatedstream.h"
#include "support/slotfeed.h"
#include "support/testenv.h"
#include "support/windowstatus.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

// One loop of receiver audio at 12000 samples a second. The two amplitudes add up to 13000 at
// most, inside the 16-bit range, so nothing clips and the comparison in
// adpcmRoundTripIntoTheSlot() measures the coding loss alone.
QVector<qint16> toneRecording()
{
    QVector<qint16> samples(AudioLoop::periodSamples);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(9000 * std::sin(i * 2 * M_PI * 1234 / 12000.0)
                            + 4000 * std::sin(i * 2 * M_PI * 350 / 12000.0));
    return samples;
}

// The value on the line after the heading in the evidence report.
QString evidenceValue(const QString &report, const QString &heading)
{
    const QStringList lines = report.split(QLatin1Char('\n'));
    const int at = lines.indexOf(heading);
    // The heading has to be the whole line. A heading that is absent or stands last gives an empty
    // string, which no expected value in these tests equals.
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
}

// The order is part of the test: the receiver plays the recordings in it and slotProblem() picks
// the expected message by the same index. As the two alternate, a decode reported one slot too
// early or late carries the wrong text.
const QStringList ft8Messages{QStringLiteral("CQ K1ABC FN42"), QStringLiteral("W9XYZ K1ABC -11")};

// The receiver plays the ft8sim recordings of the messages in turn, one per
// quarter minute, 150 ms late.
bool playFt8(SimulatedKiwi &kiwi, const QTemporaryDir &folder, SndProducer::Settings settings = {})
{
    const QStringList &messages = ft8Messages;
    settings.networkDelayMs = 150;
    kiwi.setStreamSettings(settings);
    for (int i = 0; i < messages.size(); ++i) {
        // ft8sim makes each recording once per run of the tests.
        const QString name = QStringLiteral("%1.wav").arg(i);
        const QString made = folder.filePath(name);
        const QString wav = QFile::exists(made) ? made : ft8Recording(folder.path(), {messages.at(i), 1200, 0, -12}, name);
        if (wav.isEmpty() || !kiwi.audio().addWavFile(wav))
            return false;
    }
    return true;
}

// The receiver sends the frame, and the channel has taken it on return
// (false when it does not).
bool deliver(SimulatedKiwi &kiwi, const ReceiverChannel &channel, const QByteArray &frame)
{
    const qint64 before = channel.counters().rxFrames;
    kiwi.sendBinary(frame);
    return QTest::qWaitFor([&] { return channel.counters().rxFrames > before; });
}

bool deliverText(SimulatedKiwi &kiwi, const ReceiverChannel &channel, const QString &text)
{
    const qint64 before = channel.counters().rxFrames;
    kiwi.sendText(text);
    return QTest::qWaitFor([&] { return channel.counters().rxFrames > before; });
}

// The audio a channel converted, from its first sample on, checked to come
// in stream order.
struct ConvertedAudio
{
    QVector<qint16> samples;
    qint64 firstIndex = -1;
    bool inOrder = true;

    explicit ConvertedAudio(const ReceiverChannel &channel)
    {
        QObject::connect(&channel, &ReceiverChannel::audioConverted,
                         [this](const QVector<qint16> &converted, qint64 index) {
                             if (firstIndex < 0)
                                 firstIndex = index;
                             inOrder = inOrder && index == firstIndex + samples.size();
                             samples += converted;
                         });
    }
};

using DecodedSlots = QList<QPair<QString, QStringList>>;

QStringList linesOf(const DecodedSlots &slots, qint64 slotStart)
{
    for (const auto &slot : slots)
        if (slot.first == slotLabel(slotStart))
            return slot.second;
    // A slot that was never reported looks the same as one without decodes. slotProblem() rejects
    // both, since it wants exactly one line.
    return {};
}

// The slot's one decode is the message its recording carries, on time: ft8sim
// starts a transmission 0.5 s into its recording, which jt9 reads as DT 0,
// and the network delay comes on top.
QString slotProblem(qint64 slotStart, const QStringList &lines)
{
    // Neighbouring slots differ by one in slotStart / 15000, so the remainder by two switches
    // between message 0 and message 1 from slot to slot.
    const QString message = ft8Messages.at(int(slotStart / 15000 % ft8Messages.size()));
    if (lines.size() != 1 || !lines.first().endsWith(message))
        return QStringLiteral("slot %1: %2").arg(slotLabel(slotStart), lines.join(QLatin1String(" | ")));
    const double dt = lines.first().simplified().section(QLatin1Char(' '), 2, 2).toDouble();
    return dt > 0.0 && dt < 0.5 ? QString() : QStringLiteral("slot %1 off time: %2").arg(slotLabel(slotStart), lines.first());
}

} // namespace

class IntakeTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = quarterMinuteMs;
    // Lives as long as the test object, across all its tests, so recordings made by one FT8 test
    // are found again by the next. Captures go into a subfolder.
    QTemporaryDir folder;

    // The engine on the simulated receiver, with its capture in the test's folder.
    void prepare(Engine &engine, const SimulatedKiwi &kiwi)
    {
        QVERIFY(startPointedAt(engine, kiwi.port()));
        setCaptureFolder(engine, folder.filePath(QStringLiteral("capture")));
    }

    static void setCaptureFolder(Engine &engine, const QString &captureFolder)
    {
        DecodeSettings settings = engine.decodeSettings();
        settings.captureFolder = captureFolder;
        engine.setDecodeSettings(settings);
    }

    static ReceiverChannel &channelOf(const Engine &engine) { return *engine.channels().first(); }

    // An engine whose slots jt9 decodes from the receiver's recordings.
    struct Ft8Reception
    {
        SimulatedKiwi kiwi;
        Engine engine;
        DecodedSlots slots;
    };

    // Connects one second after the quarter minute, on the program clock;
    // true once the receiver has every command.
    bool receive(Ft8Reception &reception, const SndProducer::Settings &settings = {})
    {
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        QString failure;
        if (!playFt8(reception.kiwi, folder, settings) || !reception.engine.start(StartOptions(), &failure))
            return false;
        QObject::connect(&channelOf(reception.engine), &ReceiverChannel::slotDecoded,
                         [&reception](qint64 slotStart, const QList<Ft8Decode> &decodes) {
                             reception.slots.append({slotLabel(slotStart), decodeLinesOf(decodes)});
                         });
        fakeNow = quarterMinuteMs + 1000;
        return connectOnProgramClock(reception.engine, reception.kiwi, folder.filePath(QStringLiteral("capture")));
    }

    // Once the slots are decoded: what is wrong with the numbered ones
    // (counted in slots from the stream's quarter minute); empty if nothing.
    static QString decodedSlotsProblem(const ReceiverChannel &channel, const DecodedSlots &slots,
                                       const QList<int> &numbers)
    {
        if (!QTest::qWaitFor([&channel] { return !channel.decoding(); }, 120000))
            return QStringLiteral("the slots are still decoding");
        for (const int number : numbers) {
            const qint64 slotStart = quarterMinuteMs + 15000 * number;
            const QString problem = slotProblem(slotStart, linesOf(slots, slotStart));
            if (!problem.isEmpty())
                return problem;
        }
        return QString();
    }

    // Connects the engine to a receiver path that stays silent, so that the
    // test has the receiver send it frames on a real, current socket.
    void openSilent(Engine &engine, SimulatedKiwi &kiwi)
    {
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/0/SND"), Path::StaySilent);
        QVERIFY(kiwi.listen());
        prepare(engine, kiwi);
        engine.connectChannels(true);
        QTRY_COMPARE(channelOf(engine).state(), LinkState::AwaitingSnd);
    }

private Q_SLOTS:
    void init()
    {
        fakeNow = quarterMinuteMs;
        Clock::setSource([this] { return fakeNow; });
        Timings::current() = Timings();
        qunsetenv("TORV_KIWI_STAGE_CAPTURE_DIR");
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    // Takes out the time source, which points into this object, and undoes shortened timings. Qt
    // Test runs this after a failed test too, so nothing leaks into the next.
    void cleanup()
    {
        Clock::setSource({});
        Timings::current() = Timings();
    }

    // Compressed frames give two samples per byte, 16-bit frames one per
    // two bytes.
    void samplesPerFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("samples");
        // Flag 0x10 marks compressed audio: 7 bytes give 14 samples. Without it, 6 bytes give 3
        // samples, and 7 bytes give 3 as well, the odd last byte being left over. Flag 0x04 alone
        // does not change the format.
        QTest::newRow("compressed") << sndHeader(0x10) + QByteArray(7, '\x11') << 14;
        QTest::newRow("16-bit") << sndHeader(0x00) + QByteArray("\x01\x00\xff\xff\x00\x80", 6) << 3;
        QTest::newRow("16-bit, odd byte") << sndHeader(0x04) + QByteArray(7, '\x01') << 3;
    }

    void samplesPerFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, samples);
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        QVERIFY(deliver(kiwi, channel, frame));
        QCOMPARE(channel.slotTiming().nextIndex(), qint64(samples));
        fakeNow += 1000;
        QVERIFY(deliver(kiwi, channel, frame));
        QCOMPARE(channel.slotTiming().nextIndex(), qint64(2 * samples));
        QCOMPARE(channel.counters().sndFrames, qint64(2));
        QVERIFY(channel.streaming());
    }

    void sixteenBitSamplesAreLittleEndian()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        const ConvertedAudio converted(channel);
        const QByteArray frame = sndHeader(0x00) + QByteArray("\x01\x00\xff\xff\x00\x80\x34\x12", 8);
        int stepIndex = 0;
        int predictor = 0;
        QCOMPARE(SndAudio::decode(frame, stepIndex, predictor), (QVector<qint16>{1, -1, -32768, 0x1234}));
        QVERIFY(deliver(kiwi, channel, frame));
        QCOMPARE(channel.slotTiming().nextIndex(), qint64(4));
        // At the nominal rate the samples go on unchanged.
        QCOMPARE(converted.samples, (QVector<qint16>{1, -1, -32768, 0x1234}));
    }

    // An "SND" frame too short to hold one sample is no audio: it counts
    // among the other frames and neither verifies nor keeps the stream.
    void shortFramesAreNoAudio_data()
    {
        // The header takes 10 bytes, so these frames have 3, 5, 10 and 11. The last has one byte
        // of payload, half of a 16-bit sample; one byte in a compressed frame would already be two
        // samples.
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("tag only") << QByteArray("SND");
        QTest::newRow("flags and part of a number") << QByteArray("SND\x10\x01", 5);
        QTest::newRow("header only") << sndHeader(0x10);
        QTest::newRow("16-bit, one byte") << sndHeader(0x00) + '\x01';
    }

    void shortFramesAreNoAudio()
    {
        QFETCH(QByteArray, frame);
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        QVERIFY(deliver(kiwi, channel, frame));
        QVERIFY(deliver(kiwi, channel, frame));
        QVERIFY(!channel.streaming());
        QVERIFY(!channel.session());
        QCOMPARE(channel.counters().sndFrames, qint64(0));
        QCOMPARE(channel.counters().otherFrames, qint64(2));
        QCOMPARE(channel.slotTiming().nextIndex(), qint64(0));
        // The link still takes frames, and none of these sent a keepalive.
        QVERIFY(deliverText(kiwi, channel, QStringLiteral("after")));
        QCOMPARE(channel.state(), LinkState::AwaitingSnd);
        QCOMPARE(kiwi.commandTexts().count(QStringLiteral("SET keepalive")), 1);
    }

    void otherMessagesNeverVerify()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        QVERIFY(deliver(kiwi, channel, QByteArray("MSG badp=0")));
        QVERIFY(deliver(kiwi, channel, QByteArray("SN")));
        QVERIFY(deliverText(kiwi, channel, QStringLiteral("SND\x10 data")));
        QVERIFY(!channel.streaming());
        QVERIFY(!channel.session());
        const LinkCounters counters = channel.counters();
        QCOMPARE(counters.otherFrames, qint64(2));
        QCOMPARE(counters.sndFrames, qint64(0));
        QCOMPARE(counters.rxFrames, qint64(3));
        QCOMPARE(counters.rxBytes, qint64(10 + 2 + 9));
        QCOMPARE(counters.lastFrameSize, 9);
        QCOMPARE(activity.lines(),
                 (QStringList{QStringLiteral("RX binary frame 1: size=10, ascii=MSG badp"),
                              QStringLiteral("RX binary frame 2: size=2, ascii=SN"),
                              QStringLiteral("RX text frame 3: SND\\u0010 data")}));
    }

    void messageLogLines()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        const QString longText = QString(180, QLatin1Char('x'));
        for (int message = 1; message <= 101; ++message) {
            // One a second stays within the flood limit.
            fakeNow += 1000;
            if (message % 4 == 0)
                QVERIFY(deliverText(kiwi, channel, longText + QStringLiteral("é")));
            else
                QVERIFY(deliver(kiwi, channel, QByteArray("MSG <x>")));
        }
        QStringList binaryNumbers;
        for (const QString &line : activity.lines().filter(QStringLiteral("RX binary frame ")))
            binaryNumbers << line.section(QLatin1Char(' '), 3, 3);
        QCOMPARE(binaryNumbers, (QStringList{"1:", "2:", "3:", "5:", "6:", "7:", "9:", "10:", "50:"}));
        QCOMPARE(activity.lines().filter(QStringLiteral("RX text frame ")).size(), 25);
        QVERIFY(activity.contains(QStringLiteral("RX text frame 100: ") + longText + QStringLiteral("...")));
        QVERIFY(activity.contains(QStringLiteral("RX binary frame 50: size=7, ascii=MSG &lt;x&gt;")));
        QCOMPARE(channel.counters().lastFrameSize, 7);
        QCOMPARE(channel.counters().rxBytes, qint64(76 * 7 + 25 * 182));
    }

    // A receiver that keeps changing its rate gets no more lines than any
    // other flood.
    void rateChangesWithinTheFloodLimit()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        for (int message = 0; message < 200; ++message)
            kiwi.sendBinary(message % 2 ? QByteArray("MSG sample_rate=11999.028000")
                                        : QByteArray("MSG sample_rate=12001.188000"));
        QTRY_COMPARE(channel.counters().rxFrames, qint64(200));
        QCOMPARE(activity.lines().size(), FrameLogLimit::burstLines);
        QCOMPARE(activity.lines().first(), QStringLiteral("Receiver audio rate 12001.188 samples/s: converted to 12000 samples/s."));
        QCOMPARE(channel.slotTiming().rate().samplesPerSecond(), 11999.028);
    }

    void textOnlyPathIsLeft()
    {
        Clock::setSource({});
        Timings::current().link.firstSndTimeoutMs = 500;
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/0/SND"), Path::StaySilent);
        QVERIFY(kiwi.listen());
        Engine engine;
        prepare(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_COMPARE(channel.state(), LinkState::AwaitingSnd);
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, &kiwi, [&kiwi] { kiwi.sendText(QStringLiteral("hello")); });
        chatter.start(100);
        QTRY_VERIFY(channel.streaming());
        QCOMPARE(channel.counters().endpointPath, QStringLiteral("/kiwi/1/SND"));
        QVERIFY(activity.contains(QStringLiteral("RX text frame 1: hello")));
        QVERIFY(activity.contains(QStringLiteral("No verified SND data at /kiwi/0/SND; trying next endpoint.")));
    }

    // Samples before the first slot boundary are dropped, while the decoder
    // state runs over them; from the boundary on the slot holds the stream
    // as the receiver's encoder put it in.
    void adpcmRoundTripIntoTheSlot()
    {
        fakeNow = quarterMinuteMs + 10000;
        SimulatedKiwi kiwi;
        const QVector<qint16> tone = toneRecording();
        kiwi.audio().addRecording(tone);
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        const ReceiverChannel &channel = channelOf(engine);
        const ConvertedAudio converted(channel);
        QVERIFY(connectOnProgramClock(engine, kiwi, folder.filePath(QStringLiteral("capture"))));
        const qint64 streamStart = fakeNow;
        const qint64 boundary = quarterMinuteMs + 15000;

        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, boundary - 1));
        // The slot at the boundary begins with a sample still to come.
        const qint64 firstKept = channel.slotTiming().sampleAt(boundary);
        QVERIFY2(firstKept >= channel.slotTiming().nextIndex(), qPrintable(QString::number(firstKept)));
        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, boundary + 4000));
        QCOMPARE(channel.slotTiming().sampleAt(boundary), firstKept);

        // The slot begins with the sample taken at its quarter minute by the
        // stream's lag, which the frames' arrival (at most 50 ms late) shows.
        QVERIFY2(qAbs(streamStart + firstKept / 12.0 - boundary) <= 10, qPrintable(QString::number(firstKept)));

        SndProducer replay({}, kiwi.audio(), streamStart);
        const QList<QByteArray> frames = replay.framesDue(fakeNow);
        QCOMPARE(frames.size(), int(channel.counters().sndFrames));
        int stepIndex = 0;
        int predictor = 0;
        QVector<qint16> decoded;
        for (const QByteArray &frame : frames) {
            for (int i = 10; i < frame.size(); ++i) {
                const auto byte = quint8(frame.at(i));
                decoded << ImaAdpcm::decodeStep(byte, stepIndex, predictor);
                decoded << ImaAdpcm::decodeStep(byte >> 4, stepIndex, predictor);
            }
        }
        // The channel decoded every sample from the stream's first on, as
        // the receiver's encoder put them in, the ones before the boundary too.
        QCOMPARE(converted.firstIndex, qint64(0));
        QVERIFY(converted.inOrder);
        QCOMPARE(converted.samples, decoded);
        const qint16 *slot = converted.samples.constData() + firstKept;
        const QVector<qint16> source = replay.frameSamples(firstKept / 2048) + replay.frameSamples(firstKept / 2048 + 1);
        for (int i = 0; i < 2048; ++i)
            QVERIFY2(qAbs(slot[i] - source.at(int(firstKept % 2048) + i)) < 1000, qPrintable(QString::number(i)));
    }

    void armingFailureShowsInTheTitle()
    {
        Clock::setSource({});
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        Engine engine;
        prepare(engine, kiwi);
        setCaptureFolder(engine, QString());
        const ReceiverChannel &channel = channelOf(engine);
        MainWindow window(engine);
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY(channel.counters().sndFrames >= 3);
        QVERIFY(channel.streaming());
        QCOMPARE(channel.slotTiming().nextIndex(), qint64(0));
        QCOMPARE(window.windowTitle(), QStringLiteral("TORV Farlisten (ADPCM WAV Failed)"));
        QCOMPARE(activity.lines().filter(QStringLiteral("Capture directory was not configured.")).size(), 1);
        QCOMPARE(shownStatusLine(window), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 0"));
    }

    void evidenceReportAtFramesOneAndTwenty()
    {
        QTemporaryDir evidence;
        qputenv("TORV_KIWI_STAGE_CAPTURE_DIR", evidence.path().toLocal8Bit());
        SimulatedKiwi kiwi;
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QList<ChannelConfig> channels = engine.channelConfigs();
        channels.first().frequencyMhz = 7.074;
        engine.setChannels(channels);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        // Named by the moment of the connection request.
        const QString path = evidence.filePath(QStringLiteral("TORV_KIWI_STAGE17C_LIVE_SND_EVIDENCE_%1.txt")
                                                   .arg(Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
        QVERIFY(connectOnProgramClock(engine, kiwi, folder.filePath(QStringLiteral("capture"))));
        const qint64 start = fakeNow;
        const QString updated = QStringLiteral("Live SND evidence updated: ") + path;

        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, start + 171));
        QCOMPARE(channel.counters().sndFrames, qint64(1));
        QCOMPARE(activity.count(updated), 1);
        QCOMPARE(evidenceValue(QString::fromUtf8(readFile(path)), QStringLiteral("SND frames:")), QStringLiteral("1"));

        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, start + 20 * 2048 / 12 + 1));
        QCOMPARE(channel.counters().sndFrames, qint64(20));
        QCOMPARE(activity.count(updated), 2);
        const QString report = QString::fromUtf8(readFile(path));
        QCOMPARE(evidenceValue(report, QStringLiteral("SND frames:")), QStringLiteral("20"));
        QCOMPARE(evidenceValue(report, QStringLiteral("RX frames:")), QStringLiteral("26"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Other binary frames:")), QStringLiteral("6"));
        QCOMPARE(evidenceValue(report, QStringLiteral("RX bytes:")), QString::number(channel.counters().rxBytes));
        QCOMPARE(evidenceValue(report, QStringLiteral("Last frame size:")), QStringLiteral("1034"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Host:")), QStringLiteral("127.0.0.1"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Port:")), QString::number(kiwi.port()));
        QCOMPARE(evidenceValue(report, QStringLiteral("Endpoint:")), QStringLiteral("/kiwi/0/SND"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Frequency MHz:")), QStringLiteral("7.074000"));
        const QString executable = QCoreApplication::applicationFilePath();
        QCOMPARE(evidenceValue(report, QStringLiteral("Executable:")), executable);
        QVERIFY(QFile::exists(executable));
        QCOMPARE(evidenceValue(report, QStringLiteral("Executable SHA-256:")),
                 QString::fromLatin1(QCryptographicHash::hash(readFile(executable), QCryptographicHash::Sha256)
                                         .toHex()
                                         .toUpper()));

        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, start + 39 * 2048 / 12 + 1));
        QCOMPARE(activity.count(updated), 2);
        QVERIFY(QDir(evidence.path()).entryList(QDir::Files) == QStringList{QFileInfo(path).fileName()});
    }

    void evidenceNeedsAnExistingFolder_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("line");
        QTest::newRow("no folder named") << false << QString();
        QTest::newRow("missing folder") << true << QStringLiteral("Could not write live SND evidence: ");
    }

    void evidenceNeedsAnExistingFolder()
    {
        QFETCH(bool, named);
        QFETCH(QString, line);
        if (named)
            qputenv("TORV_KIWI_STAGE_CAPTURE_DIR", folder.filePath(QStringLiteral("missing")).toLocal8Bit());
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        QVERIFY(deliver(kiwi, channel, sndHeader(0x10) + QByteArray(4, '\x11')));
        QCOMPARE(activity.lines().filter(QStringLiteral("evidence")).size(), named ? 1 : 0);
        if (named)
            QVERIFY(activity.lines().filter(QStringLiteral("evidence")).first().startsWith(line));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("missing"))));
        QVERIFY(channel.streaming());
    }

    // The report is written every 20 frames: a folder that takes none is
    // told once, not at every write, and again when it fails after a write
    // worked.
    void evidenceFailureIsToldOnce()
    {
        const QString reports = folder.filePath(QStringLiteral("reports"));
        qputenv("TORV_KIWI_STAGE_CAPTURE_DIR", reports.toLocal8Bit());
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        const auto sendFrames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                fakeNow += 171;
                QVERIFY(deliver(kiwi, channel, sndHeader(0x10) + QByteArray(512, '\x11')));
            }
        };
        const QString failed = QStringLiteral("Could not write live SND evidence: ");
        sendFrames(40);
        QCOMPARE(activity.lines().filter(failed).size(), 1);
        QVERIFY(QDir().mkpath(reports));
        sendFrames(20);
        QCOMPARE(activity.lines().filter(QStringLiteral("Live SND evidence updated: ")).size(), 1);
        QVERIFY(QDir(reports).removeRecursively());
        sendFrames(40);
        QCOMPARE(activity.lines().filter(failed).size(), 2);
        QCOMPARE(channel.counters().sndFrames, qint64(100));
    }

    // What a flood held back is told when its interval has passed, also
    // when no frame comes after it.
    void heldLinesAreToldWhenTheReceiverFallsSilent()
    {
        Timings::current().link.frameLogSummaryMs = 200;
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        ActivityCapture activity;
        for (int i = 0; i < 30; ++i)
            kiwi.sendText(QStringLiteral("flood"));
        QTRY_COMPARE(channelOf(engine).counters().rxFrames, qint64(30));
        QCOMPARE(activity.lines().size(), FrameLogLimit::burstLines);
        fakeNow += 200;
        QTRY_COMPARE(activity.lines().size(), FrameLogLimit::burstLines + 1);
        QCOMPARE(activity.lines().last(), QStringLiteral("Receiver frames not logged in the last minute: 20."));
    }

    // The whole road: the simulated receiver plays two ft8sim recordings in
    // turn, each starting on its quarter minute, and the channel's slots
    // decode with the real jt9 in their own slots.
    void slotsDecodeWithRealJt9()
    {
        Ft8Reception reception;
        QVERIFY(receive(reception));
        auto &[kiwi, engine, slots] = reception;
        const ReceiverChannel &channel = channelOf(engine);
        const MainWindow window(engine);
        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, quarterMinuteMs + 45300, 40));
        QCOMPARE(shownStatusLine(window), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 0"));

        const QString problem = decodedSlotsProblem(channel, slots, {1, 2});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(slots.size(), 2);
        QCOMPARE(slots.at(0).first, slotLabel(quarterMinuteMs + 15000));
        QCOMPARE(slots.at(1).first, slotLabel(quarterMinuteMs + 30000));
    }

    // Frames lost on the way are replaced by silence of their length, so
    // that the slots after the loss keep their decodes and their DT; a loss
    // of more than half a slot skips the slot instead.
    void lostFramesKeepTheSlotsOnTime_data()
    {
        QTest::addColumn<int>("lossStartMs"); // after the stream's first quarter minute
        QTest::addColumn<int>("lossMs");
        QTest::addColumn<QList<int>>("decodedSlots");
        QTest::addColumn<QString>("line");
        // The loss lies in slot 2, which runs from 30 s to 45 s and is left out of the checks. 23
        // frames of 2048 samples are 47104 samples, or 3.93 s at 12000 a second.
        QTest::newRow("4 s") << 35000 << 4000 << QList<int>{1, 3, 4}
                             << "Kiwi SND frames lost: 23, filled with 3.93 s of silence.";
        // 59 frames are 10.07 s, more than the 7.5 s of half a slot. Slots 2 and 3 are not checked
        // here; slot 4 has to be back on time.
        QTest::newRow("10 s") << 33000 << 10000 << QList<int>{1, 4}
                              << "Kiwi SND frames lost: 59, more than half a slot; the slot is skipped.";
    }

    void lostFramesKeepTheSlotsOnTime()
    {
        QFETCH(int, lossStartMs);
        QFETCH(int, lossMs);
        QFETCH(QList<int>, decodedSlots);
        QFETCH(QString, line);
        SndProducer::Settings settings;
        settings.lossStartMs = quarterMinuteMs + lossStartMs;
        settings.lossMs = lossMs;
        ActivityCapture activity;
        Ft8Reception reception;
        QVERIFY(receive(reception, settings));
        auto &[kiwi, engine, slots] = reception;
        const ReceiverChannel &channel = channelOf(engine);
        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, quarterMinuteMs + 15000 * (decodedSlots.last() + 1) + 300, 40));
        const QString problem = decodedSlotsProblem(channel, slots, decodedSlots);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(activity.lines().filter(QStringLiteral("Kiwi SND frames lost")), QStringList{line});
    }

    // Nothing a receiver sends as text can forge an activity line or reach
    // a terminal as an escape sequence.
    void peerTextCannotForgeLines()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        openSilent(engine, kiwi);
        const ReceiverChannel &channel = channelOf(engine);
        ActivityCapture activity;
        kiwi.sendText(QStringLiteral("hello\nREAL KIWI SND DATA VERIFIED at /kiwi/9/SND"));
        kiwi.sendText(QStringLiteral("\x1b]0;owned\x07\x1b]52;c;b3duZWQ=\x07\x1b[2J"));
        kiwi.sendBinary("\x1b[2J\nMSG x=1");
        QTRY_COMPARE(channel.counters().rxFrames, qint64(3));
        for (const QString &line : activity.lines())
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\x1b'))
                         && !line.contains(QLatin1Char('\x07')),
                     qPrintable(line));
        QCOMPARE(activity.lines(),
                 (QStringList{
                     QStringLiteral("RX text frame 1: hello\\u000AREAL KIWI SND DATA VERIFIED at /kiwi/9/SND"),
                     QStringLiteral("RX text frame 2: \\u001B]0;owned\\u0007\\u001B]52;c;b3duZWQ=\\u0007\\u001B[2J"),
                     QStringLiteral("RX binary frame 3: size=12, ascii=\\u001B[2J\\u000AMSG"),
                 }));
        QVERIFY(!channel.streaming());
    }

    // A receiver that floods the link with text frames gets a few lines a
    // second and a count once a minute, and the slots still decode.
    void textFloodKeepsTheLogBoundedAndTheDecodes()
    {
        ActivityCapture activity;
        Ft8Reception reception;
        QVERIFY(receive(reception));
        auto &[kiwi, engine, slots] = reception;
        const ReceiverChannel &channel = channelOf(engine);
        constexpr int perSecond = 1000;
        while (fakeNow < quarterMinuteMs + 62000) {
            for (int i = 0; i < perSecond; ++i)
                kiwi.sendText(QStringLiteral("flood %1").arg(i));
            QVERIFY(runStreamUntil(kiwi, channel, fakeNow, fakeNow + 1000, 40));
        }
        const qint64 rxFrames = channel.counters().rxFrames;
        QVERIFY2(rxFrames > 61 * perSecond, qPrintable(QString::number(rxFrames)));
        const int textLines = activity.lines().filter(QStringLiteral("RX text frame ")).size();
        QVERIFY2(textLines <= FrameLogLimit::burstLines + FrameLogLimit::linesPerSecond * 62,
                 qPrintable(QString::number(textLines)));
        const QStringList summaries = activity.lines().filter(QStringLiteral("Receiver frames not logged"));
        QCOMPARE(summaries.size(), 1);
        QVERIFY2(summaries.first().section(QLatin1Char(' '), -1).chopped(1).toInt() > 59 * perSecond,
                 qPrintable(summaries.first()));
        QVERIFY(activity.lines().size() < 300);

        const QString problem = decodedSlotsProblem(channel, slots, {1, 2, 3});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included below
// it; without that the program does not link.
FARLISTEN_TEST_MAIN(IntakeTest)
#include "tst_intake.moc"
