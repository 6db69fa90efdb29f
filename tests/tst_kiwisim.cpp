#include "core/base/clock.h"
#include "core/decode/slot.h"
#include "core/link/adpcmstep.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/filecontent.h"
#include "support/ft4audio.h"
#include "support/manualclock.h"
#include "support/roundtrip.h"
#include "support/sampleband.h"
#include "support/testenv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>

Q_DECLARE_METATYPE(Mode)

namespace {

// A recording whose sample values count their own position.
QVector<qint16> rampRecording(int offset)
{
    // A sample's value thus tells its place in the recording, up to multiples of 30000. That limit
    // keeps values below 32767, the largest qint16.
    QVector<qint16> samples(AudioLoop::periodSamples);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16((i + offset) % 30000);
    return samples;
}

// Skips the 10-byte header; each byte after it holds two samples, the low four bits first. Step
// index and predictor belong to the caller because they run on from frame to frame: decoding a
// later frame from zero would give wrong samples.
QVector<qint16> decodeFrame(const QByteArray &frame, int &stepIndex, int &predictor)
{
    QVector<qint16> samples;
    for (int i = 10; i < frame.size(); ++i) {
        // The whole byte is passed, so decodeStep() has to look at the low four bits alone.
        samples << ImaAdpcm::decodeStep(frame.at(i), stepIndex, predictor);
        samples << ImaAdpcm::decodeStep(frame.at(i) >> 4, stepIndex, predictor);
    }
    return samples;
}

// A test client of the simulated receiver.
struct Listener
{
    QWebSocket socket;
    QList<QByteArray> binary;
    int textFrames = 0;

    // Opening goes on in the background: wait for connected before sending anything. The handlers
    // are set up before open(), so no early message is missed, and they point to this object,
    // which must stay where it is.
    explicit Listener(quint16 port, const QString &path = QStringLiteral("/kiwi/0/SND"))
    {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &message) { binary << message; });
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString &) { ++textFrames; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
    }

    // The receiver sends its MSG texts as binary messages too, so audio has to be told apart by
    // its first three bytes.
    QList<QByteArray> sndFrames() const
    {
        QList<QByteArray> frames;
        for (const QByteArray &message : binary)
            if (message.startsWith("SND"))
                frames << message;
        return frames;
    }

    // The audio of every SND frame so far, decoded as a client does.
    QVector<qint16> audio() const
    {
        int stepIndex = 0;
        int predictor = 0;
        QVector<qint16> decoded;
        for (const QByteArray &frame : sndFrames())
            decoded += decodeFrame(frame, stepIndex, predictor);
        return decoded;
    }

    void tune(const QString &dialKhz)
    {
        socket.sendTextMessage(QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=%1").arg(dialKhz));
    }

    void sendStartCommands(const QString &dialKhz = QStringLiteral("14074.000"))
    {
        socket.sendTextMessage(QStringLiteral("SET auth t=kiwi p="));
        socket.sendTextMessage(QStringLiteral("SET AR OK in=12000 out=12000"));
        tune(dialKhz);
        socket.sendTextMessage(QStringLiteral("SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50"));
    }
};

// Sends a raw HTTP request to the receiver, which runs in this thread, and
// returns its whole answer once it has closed the connection.
QByteArray httpAnswer(quint16 port, const QByteArray &request)
{
    // A blocking wait on this socket would also stop the receiver, so the work is done in handlers
    // while the spy runs the event loop. If the receiver does not close within 5 seconds, what has
    // come so far is returned.
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    closed.wait(5000);
    return answer;
}

QByteArray statusRequest()
{
    return "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Written out by hand because QWebSocket would not show the raw status line and Location header
// that httpAnswers() compares.
QByteArray upgradeRequest()
{
    return "GET /kiwi/0/SND HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
           "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n\r\n";
}

// Opens the client's socket and sends what starts the audio.
void startStream(SimulatedKiwi &kiwi, Listener &client, const QString &dialKhz = QStringLiteral("14074.000"))
{
    const int before = kiwi.commandTexts().size();
    QVERIFY(QSignalSpy(&client.socket, &QWebSocket::connected).wait());
    client.sendStartCommands(dialKhz);
    QTRY_COMPARE(kiwi.commandTexts().size(), before + 4);
}

void writeWav(const QString &path, const QVector<qint16> &samples)
{
    writeFile(path, wavHeader(quint32(2 * samples.size()))
                        + QByteArray(reinterpret_cast<const char *>(samples.constData()), 2 * samples.size()));
}

// The messages jt9 decodes in FT4 audio, each with the mode's marker.
QStringList ft4Decodes(const QVector<qint16> &samples)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("270102_091507.wav"));
    writeWav(wav, samples);
    QProcess jt9;
    jt9.setWorkingDirectory(folder.path());
    jt9.start(QStringLiteral("/usr/bin/jt9"), {QStringLiteral("-5"), QStringLiteral("-d"), QStringLiteral("3"), wav});
    if (!jt9.waitForFinished(60000))
        return {};
    static const QRegularExpression line(QStringLiteral("^\\d{6} +\\S+ +\\S+ +\\d+ \\+  (.*\\S)"));
    QStringList messages;
    for (const QString &printed : QString::fromLatin1(jt9.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch found = line.match(printed); found.hasMatch())
            messages << found.captured(1);
    messages.sort();
    return messages;
}

// The simulator program, run with the options on a free port.
struct SimulatorProgram
{
    QProcess process;
    quint16 port = 0;

    explicit SimulatorProgram(const QStringList &options)
    {
        process.start(QStringLiteral(KIWISIM_PROGRAM),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options);
    }

    ~SimulatorProgram()
    {
        process.kill();
        process.waitForFinished();
    }

    // Waits for the line that names the port it listens on; false when the
    // program ended instead.
    bool listening()
    {
        static const QRegularExpression line(QStringLiteral("ws://127\\.0\\.0\\.1:(\\d+)/"));
        QString out;
        return QTest::qWaitFor([&] {
                   out += QString::fromUtf8(process.readAllStandardOutput());
                   port = quint16(line.match(out).captured(1).toUInt());
                   return port != 0 || process.state() == QProcess::NotRunning;
               })
               && port != 0;
    }
};

} // namespace

class KiwiSimTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = quarterMinuteMs;

private Q_SLOTS:
    // Each test starts exactly on a quarter minute, so the first sample of a stream is the first
    // sample of a recording. The program clock stands still until a test changes fakeNow.
    void init()
    {
        fakeNow = quarterMinuteMs;
        Clock::setSource([this] { return fakeNow; });
    }

    void cleanup()
    {
        // The source refers to this test object, so it is taken out again after each test.
        Clock::setSource({});
    }

    // Encoder and decoder must hold the same predictor and step index after each sample; one
    // difference would carry on through the rest of the stream. The two tones together peak at
    // 15000, well inside the 16-bit range.
    void encoderRoundTrip()
    {
        ImaAdpcmEncoder encoder;
        int stepIndex = 0;
        int predictor = 0;
        for (int i = 0; i < 24000; ++i) {
            const qint16 source = qint16(12000 * std::sin(i * 2 * M_PI * 1500 / 12000.0)
                                         + 3000 * std::sin(i * 2 * M_PI * 440 / 12000.0));
            const qint16 decoded = ImaAdpcm::decodeStep(encoder.encode(source), stepIndex, predictor);
            QCOMPARE(predictor, encoder.predictor());
            QCOMPARE(stepIndex, encoder.stepIndex());
            // The step size starts small and needs some samples to grow to the signal, so the
            // error is not judged at the start.
            if (i > 200)
                QVERIFY2(qAbs(decoded - source) < 1500, qPrintable(QString::number(i)));
        }
    }

    void frameLayout()
    {
        AudioLoop audio;
        SndProducer producer({}, audio, quarterMinuteMs);
        // A frame of 2048 samples lasts 170.67 ms at 12 kHz, so none is complete after 170 ms.
        QVERIFY(producer.framesDue(quarterMinuteMs + 170).isEmpty());
        const QList<QByteArray> frames = producer.framesDue(quarterMinuteMs + 1000);
        QCOMPARE(frames.size(), 5); // 12000 / 2048 frames per second
        for (int i = 0; i < frames.size(); ++i) {
            const QByteArray &frame = frames.at(i);
            // 10 bytes of header and 2048 samples at half a byte each, which is 1024 bytes.
            QCOMPARE(frame.size(), 1034);
            QVERIFY(frame.startsWith("SND"));
            QCOMPARE(int(quint8(frame.at(3))), i == 0 ? 0x15 : 0x10);
            // Sequence numbers count from 1 and are little-endian, while the level after them is
            // big-endian. The level is kept in tenths above -127: -73 becomes 540.
            QCOMPARE(qFromLittleEndian<quint32>(frame.constData() + 4), quint32(i + 1));
            QCOMPARE(qFromBigEndian<quint16>(frame.constData() + 8), quint16((-73 + 127) * 10));
        }
        // A frame is handed out once, so asking again for the same moment gives nothing. A minute
        // holds 351.56 frames, of which 351 are complete and 5 already taken.
        QCOMPARE(producer.framesDue(quarterMinuteMs + 1000).size(), 0);
        QCOMPARE(producer.framesDue(quarterMinuteMs + 60000).size(), 351 - 5);
    }

    // Frames lost on the way leave a jump in the sequence numbers; the
    // frames after it carry the audio of their own moments.
    void lostFramesLeaveASequenceGap()
    {
        AudioLoop audio;
        audio.addRecording(rampRecording(0));
        SndProducer::Settings settings;
        // The loss runs from 2000 to 6000 ms. Frame boundaries 12 (2048 ms) to 35 (5973 ms) fall
        // inside it, which makes 24 frames.
        settings.lossStartMs = quarterMinuteMs + 2000;
        settings.lossMs = 4000;
        SndProducer producer(settings, audio, quarterMinuteMs);
        // The same stream without loss, to compare with.
        SndProducer whole({}, audio, quarterMinuteMs);
        const QList<QByteArray> frames = producer.framesDue(quarterMinuteMs + 10000);
        const QList<QByteArray> all = whole.framesDue(quarterMinuteMs + 10000);
        QCOMPARE(producer.framesLost(), qint64(24)); // 4 s of 2048-sample frames
        QCOMPARE(frames.size(), all.size() - 24);
        quint32 previous = 0;
        int jumps = 0;
        for (const QByteArray &frame : frames) {
            const quint32 sequence = qFromLittleEndian<quint32>(frame.constData() + 4);
            if (sequence != previous + 1) {
                // 24 missing numbers and the step to the next one.
                QCOMPARE(sequence, previous + 25);
                ++jumps;
            }
            previous = sequence;
            // Sequence 1 is entry 0 of the full stream. The bytes match even after the gap, so the
            // encoder has to run through the lost frames as well; had it skipped them, its state
            // and the codes would differ.
            QCOMPARE(frame, all.at(int(sequence) - 1));
        }
        QCOMPARE(jumps, 1);
    }

    // The stream carries the recording's sample for each moment's place
    // after the start of its slot (a quarter minute for FT8, 7.5 s for FT4),
    // later by the network delay.
    void recordingsFollowTheSlotGrid_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<qint64>("startMs");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("expectedFirst");
        QTest::newRow("on the quarter") << Mode::Ft8 << quarterMinuteMs << 0 << 0;
        QTest::newRow("half a second in") << Mode::Ft8 << quarterMinuteMs + 500 << 0 << 6000;
        QTest::newRow("delayed") << Mode::Ft8 << quarterMinuteMs + 500 << 200 << 3600;
        QTest::newRow("second recording") << Mode::Ft8 << quarterMinuteMs + 15000 + 250 << 0 << 10000 + 3000;
        QTest::newRow("looped back") << Mode::Ft8 << quarterMinuteMs + 30000 << 0 << 0;
        QTest::newRow("delay reaches back") << Mode::Ft8 << quarterMinuteMs + 15000 << 100 << 178800;
        QTest::newRow("FT8 at 7.5 s") << Mode::Ft8 << quarterMinuteMs + 7500 << 0 << 90000;
        QTest::newRow("FT4 at 7.5 s") << Mode::Ft4 << quarterMinuteMs + 7500 << 0 << 10000;
        QTest::newRow("FT4 half a second in") << Mode::Ft4 << quarterMinuteMs + 8000 << 0 << 10000 + 6000;
        QTest::newRow("FT4 looped back") << Mode::Ft4 << quarterMinuteMs + 15000 << 0 << 0;
        QTest::newRow("FT4 delay reaches back") << Mode::Ft4 << quarterMinuteMs + 7500 << 100 << 88800;
    }

    void recordingsFollowTheSlotGrid()
    {
        QFETCH(Mode, mode);
        QFETCH(qint64, startMs);
        QFETCH(int, delayMs);
        QFETCH(int, expectedFirst);
        AudioLoop audio(mode);
        audio.addRecording(rampRecording(0));
        audio.addRecording(rampRecording(10000));
        SndProducer::Settings settings;
        settings.networkDelayMs = delayMs;
        SndProducer producer(settings, audio, startMs);
        const QVector<qint16> samples = producer.frameSamples(0);
        QCOMPARE(int(samples.first()), expectedFirst % 30000);
        QCOMPARE(int(samples.at(100)), (expectedFirst + 100) % 30000);
    }

    // A receiver clock that is a little slow or fast drops or repeats
    // samples of the 12 kHz recordings.
    void trueRateDropsOrRepeats_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        // Over 10 s of stream: 120000 × |12000 / rate − 1| samples.
        QTest::newRow("slow clock drops") << 11999.028 << 2 << 9;
        QTest::newRow("fast clock repeats") << 12001.188 << 0 << 11;
        QTest::newRow("exact clock") << 12000.0 << 2 << 0;
    }

    void trueRateDropsOrRepeats()
    {
        QFETCH(double, rate);
        QFETCH(int, step);
        QFETCH(int, expected);
        AudioLoop audio;
        audio.addRecording(rampRecording(0));
        SndProducer::Settings settings;
        settings.sampleRate = rate;
        SndProducer producer(settings, audio, quarterMinuteMs);
        QVector<qint16> stream;
        // Whole frames are added, so the stream ends a little past 120000 samples; the loop below
        // stops at that number.
        for (int frame = 0; stream.size() < 120000; ++frame)
            stream += producer.frameSamples(frame);
        int count = 0;
        for (int i = 1; i < 120000; ++i) {
            const int difference = stream.at(i) - stream.at(i - 1);
            if (difference < 0)
                continue; // the ramp starts again
            // More than 2 would mean that several samples were dropped at one place.
            QVERIFY(difference <= 2);
            count += difference == step ? 1 : 0;
        }
        // One either way is allowed, because a drop or repeat may fall where the ramp wraps and is
        // then not counted.
        QVERIFY2(qAbs(count - expected) <= 1, qPrintable(QString::number(count)));
    }

    void wavFilesAreRead()
    {
        QTemporaryDir dir;
        QByteArray wav = "RIFF....WAVEfmt ";
        const char format[] = {16, 0, 0, 0, 1, 0, 1, 0, char(0xe0), 0x2e, 0, 0,
                               char(0xc0), 0x5d, 0, 0, 2, 0, 16, 0};
        wav.append(format, sizeof format);
        wav.append("LIST\2\0\0\0xydata\6\0\0\0", 18);
        wav.append("\1\0\2\0\xff\xff", 6);
        const QString path = dir.filePath(QStringLiteral("short.wav"));
        writeFile(path, wav);

        AudioLoop audio;
        QString error;
        QVERIFY2(audio.addWavFile(path, &error), qPrintable(error));
        QCOMPARE(audio.sampleAt(0), qint16(1));
        QCOMPARE(audio.sampleAt(2), qint16(-1));
        QCOMPARE(audio.sampleAt(3), qint16(0));
        QCOMPARE(audio.sampleAt(AudioLoop::periodSamples + 1), qint16(2));
        QVERIFY(!audio.addWavFile(dir.filePath(QStringLiteral("none.wav")), &error));
    }

    void silentUntilFirstFrameThenMessagesAreBinary()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        SndProducer::Settings settings;
        // A rate that is not a round number, so that the sample_rate message shows its six
        // decimals.
        settings.sampleRate = 11999.028;
        kiwi.setStreamSettings(settings);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        QSignalSpy opened(&client.socket, &QWebSocket::connected);
        QVERIFY(opened.wait());
        // A ping is no frame of the client's: the receiver answers it and stays silent.
        QVERIFY(pingRoundTrip(client.socket));
        QVERIFY(client.binary.isEmpty());

        client.socket.sendTextMessage(QStringLiteral("SET auth t=kiwi p="));
        QTRY_COMPARE(client.binary.size(), 6);
        QCOMPARE(client.binary.first(), QByteArray("MSG sample_rate=11999.028000"));
        QVERIFY(client.binary.contains("MSG badp=0"));
        QCOMPARE(client.binary.last(), QByteArray("MSG audio_init=0 audio_rate=12000"));

        // No audio until the mode, the AGC and the audio rate are set.
        client.socket.sendTextMessage(QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=7074.000"));
        client.socket.sendTextMessage(QStringLiteral("SET agc=1"));
        QTRY_COMPARE(kiwi.commandTexts().size(), 3);
        fakeNow += 2000;
        kiwi.pump();
        // pump() would have sent any audio before the pong, so an empty list after the round trip
        // means that none was sent.
        QVERIFY(pingRoundTrip(client.socket));
        QVERIFY(client.sndFrames().isEmpty());
        client.socket.sendTextMessage(QStringLiteral("SET AR OK in=12000 out=12000"));
        QTRY_COMPARE(kiwi.commandTexts().size(), 4);
        fakeNow += 2000;
        kiwi.pump();
        // 2000 ms hold 11.7 frames. The 2 seconds that passed before the last command add none, so
        // the stream's time starts when the start commands are complete.
        QTRY_COMPARE(client.sndFrames().size(), 11);
        QCOMPARE(client.textFrames, 0);
        QCOMPARE(kiwi.commandTexts(QStringLiteral("/kiwi/0/SND")).first(),
                 QStringLiteral("SET auth t=kiwi p="));
    }

    void streamDecodesToTheRecording()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        QVector<qint16> tone(AudioLoop::periodSamples);
        for (int i = 0; i < tone.size(); ++i)
            tone[i] = qint16(8000 * std::sin(i * 2 * M_PI * 1000 / 12000.0));
        kiwi.audio().addRecording(tone);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        startStream(kiwi, client);
        fakeNow += 3000;
        kiwi.pump();
        QTRY_COMPARE(client.sndFrames().size(), 17);

        const QVector<qint16> decoded = client.audio();
        QCOMPARE(decoded.size(), 17 * 2048);
        for (int i = 500; i < decoded.size(); ++i)
            QVERIFY2(qAbs(decoded.at(i) - tone.at(i)) < 800, qPrintable(QString::number(i)));
    }

    // Each stream plays the recordings of the dial frequency it is tuned
    // to, or those for any other frequency, and follows a retune.
    void streamsPlayTheirFrequencysRecordings()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        kiwi.audio().addRecording(rampRecording(20000));
        kiwi.tunedAudio(14074).addRecording(rampRecording(0));
        kiwi.tunedAudio(7074).addRecording(rampRecording(10000));
        QVERIFY(kiwi.listen());
        const QList<QPair<QString, int>> tunings{{QStringLiteral("14074.000"), 0},
                                                 {QStringLiteral("7074.400"), 10000},
                                                 {QStringLiteral("10136.000"), 20000}};
        std::vector<std::unique_ptr<Listener>> clients;
        for (const auto &tuning : tunings) {
            clients.push_back(std::make_unique<Listener>(kiwi.port()));
            startStream(kiwi, *clients.back(), tuning.first);
        }
        fakeNow += 1000;
        kiwi.pump();
        for (int i = 0; i < tunings.size(); ++i) {
            QTRY_COMPARE(clients.at(i)->sndFrames().size(), 5);
            QVERIFY2(qAbs(clients.at(i)->audio().at(5000) - (tunings.at(i).second + 5000)) < 50,
                     qPrintable(tunings.at(i).first));
        }
        clients.front()->tune(QStringLiteral("7074.000"));
        QTRY_COMPARE(kiwi.commandTexts().size(), 13);
        fakeNow += 1000;
        kiwi.pump();
        QTRY_COMPARE(clients.front()->sndFrames().size(), 11);
        QVERIFY(qAbs(clients.front()->audio().at(16384) - (10000 + 16384)) < 50);
    }

    // With its channels taken the receiver refuses the next stream with
    // too_busy alone, and its status tells the channels taken; a channel
    // freed takes the next one.
    void channelLimit_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }

    void channelLimit()
    {
        QFETCH(int, channels);
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer("status=active\noffline=no\nname=Sim\nusers=0\nusers_max=8\next_api=2\n");
        kiwi.setChannelLimit(channels);
        QVERIFY(kiwi.listen());
        const auto status = [&](int users) {
            return QByteArray("\r\n\r\nstatus=active\noffline=no\nname=Sim\nusers=") + QByteArray::number(users)
                   + "\nusers_max=" + QByteArray::number(channels) + "\next_api=2\n";
        };
        std::vector<std::unique_ptr<Listener>> clients;
        for (int i = 0; i <= channels; ++i) {
            clients.push_back(std::make_unique<Listener>(kiwi.port(), QStringLiteral("/kiwi/%1/SND").arg(i)));
            startStream(kiwi, *clients.back());
        }
        for (int i = 0; i < channels; ++i) {
            QTRY_VERIFY(clients.at(i)->binary.contains("MSG badp=0"));
            QVERIFY(clients.at(i)->binary.contains("MSG rx_chans=" + QByteArray::number(channels) + " chan_no_pwd=0"));
        }
        Listener &busy = *clients.back();
        QTRY_VERIFY(!busy.binary.isEmpty());
        QVERIFY(pingRoundTrip(busy.socket));
        QCOMPARE(busy.binary, QList<QByteArray>{"MSG too_busy=" + QByteArray::number(channels)});
        QCOMPARE(busy.socket.state(), QAbstractSocket::ConnectedState);
        QVERIFY(httpAnswer(kiwi.port(), statusRequest()).endsWith(status(channels)));

        clients.front()->socket.close();
        QTRY_COMPARE(kiwi.channelsInUse(), channels - 1);
        QVERIFY(httpAnswer(kiwi.port(), statusRequest()).endsWith(status(channels - 1)));
        Listener next(kiwi.port(), QStringLiteral("/kiwi/99/SND"));
        startStream(kiwi, next);
        QTRY_VERIFY(next.binary.contains("MSG badp=0"));
        QVERIFY(httpAnswer(kiwi.port(), statusRequest()).endsWith(status(channels)));
    }

    // An FT4 recording streamed to a client tuned to its frequency, cut at a
    // 7.5 s slot start that is no quarter minute, decodes with jt9.
    void ft4SlotDecodesFromItsGrid()
    {
        const QList<Ft4Signal> sent{{QStringLiteral("CQ K1ABC FN42"), 1000, -8},
                                    {QStringLiteral("W9XYZ K1ABC -11"), 1800, -10}};
        const QByteArray slot = ft4SlotAudio(sent);
        QVERIFY(!slot.isEmpty());
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        kiwi.tunedAudio(14080, Mode::Ft4).addRecording(slotSamples(slot));
        QVERIFY(kiwi.listen());
        fakeNow = quarterMinuteMs + 6500;
        Listener client(kiwi.port());
        startStream(kiwi, client, QStringLiteral("14080.000"));
        fakeNow += 1000 + 7500;
        kiwi.pump();
        QTRY_COMPARE(client.sndFrames().size(), 8500 * 12 / 2048);
        const QVector<qint16> heard = client.audio();
        // The slot's audio begins on the boundary: before it the silence
        // after the last slot's 6.048 s, from it on ft4sim_mult's noise.
        QCOMPARE(heard.mid(0, 12000), QVector<qint16>(12000));
        QVERIFY(std::any_of(heard.begin() + 12000, heard.begin() + 12016, [](qint16 sample) { return sample != 0; }));
        QCOMPARE(ft4Decodes(heard.mid(12000, 72576)),
                 (QStringList{QStringLiteral("CQ K1ABC FN42"), QStringLiteral("W9XYZ K1ABC -11")}));
    }

    void pathBehaviours()
    {
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/0/SND"), SimulatedKiwi::PathBehaviour::CloseAtOnce);
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/1/SND"), SimulatedKiwi::PathBehaviour::NeverAnswer);
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/2/SND"), SimulatedKiwi::PathBehaviour::StaySilent);
        QVERIFY(kiwi.listen());

        Listener closed(kiwi.port(), QStringLiteral("/kiwi/0/SND"));
        QVERIFY(QSignalSpy(&closed.socket, &QWebSocket::disconnected).wait());

        Listener never(kiwi.port(), QStringLiteral("/kiwi/1/SND"));
        QSignalSpy neverOpened(&never.socket, &QWebSocket::connected);
        QTRY_COMPARE(kiwi.requestedPaths().size(), 2);

        // The receiver answers an upgrade as soon as it has read it: the
        // answer to the later one has come, the earlier one has none.
        Listener silent(kiwi.port(), QStringLiteral("/kiwi/2/SND"));
        QVERIFY(QSignalSpy(&silent.socket, &QWebSocket::connected).wait());
        QCOMPARE(neverOpened.count(), 0);
        silent.sendStartCommands();
        QTRY_COMPARE(kiwi.commandTexts(QStringLiteral("/kiwi/2/SND")).size(), 4);
        QVERIFY(pingRoundTrip(silent.socket));
        QVERIFY(silent.binary.isEmpty());

        QCOMPARE(kiwi.requestedPaths(),
                 (QStringList{QStringLiteral("/kiwi/0/SND"), QStringLiteral("/kiwi/1/SND"),
                              QStringLiteral("/kiwi/2/SND")}));

        // A receiver that is away closes every SND path without a behaviour
        // of its own; back, it answers them again.
        kiwi.setSndBehaviour(SimulatedKiwi::PathBehaviour::CloseAtOnce);
        Listener away(kiwi.port(), QStringLiteral("/ws/kiwi/5/SND"));
        QVERIFY(QSignalSpy(&away.socket, &QWebSocket::disconnected).wait());
        kiwi.setSndBehaviour(SimulatedKiwi::PathBehaviour::Answer);
        Listener back(kiwi.port(), QStringLiteral("/ws/kiwi/5/SND"));
        QVERIFY(QSignalSpy(&back.socket, &QWebSocket::connected).wait());
    }

    void streamsEndByCloseOrByKick()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        QVERIFY(kiwi.listen());
        Listener kicked(kiwi.port());
        startStream(kiwi, kicked);
        fakeNow += 1000;
        kiwi.pump();
        QTRY_COMPARE(kicked.sndFrames().size(), 5);

        // A kick ends the audio but leaves the connection open: five more seconds fall due and the
        // count stays at 5. The socket ends later, through closeStreams().
        kiwi.stopAudio();
        QTRY_VERIFY(kicked.binary.last().startsWith("MSG kiwi_kick=1"));
        fakeNow += 5000;
        kiwi.pump();
        QVERIFY(pingRoundTrip(kicked.socket));
        QCOMPARE(kicked.sndFrames().size(), 5);
        QCOMPARE(kicked.socket.state(), QAbstractSocket::ConnectedState);

        QSignalSpy closed(&kicked.socket, &QWebSocket::disconnected);
        kiwi.closeStreams();
        QVERIFY(closed.wait());
        // The client can see the close before the receiver has cleared its own entry, so this
        // count is waited for.
        QTRY_COMPARE(kiwi.openClients(), 0);
    }

    // An empty status stands for a receiver without a status page. Not being online gives 404 for
    // the page and for the upgrade, even though a status is set. A redirect puts the requested
    // path behind the given base, with or without a port.
    void httpAnswers_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("notOnline");
        QTest::addColumn<QString>("redirectBase");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<QByteArray>("answerStart");
        QTest::addColumn<QByteArray>("answerHas");
        const QByteArray status = "status=active\noffline=no\nname=Sim\nusers=1\nusers_max=8\n";
        QTest::newRow("status") << status << false << QString() << false
                                << QByteArray("HTTP/1.1 200 OK") << QByteArray("\r\n\r\n") + status;
        QTest::newRow("no status page") << QByteArray() << false << QString() << false
                                        << QByteArray("HTTP/1.1 404") << QByteArray();
        QTest::newRow("not online: status") << status << true << QString() << false
                                            << QByteArray("HTTP/1.1 404") << QByteArray();
        QTest::newRow("not online: upgrade") << status << true << QString() << true
                                             << QByteArray("HTTP/1.1 404") << QByteArray();
        QTest::newRow("moved with a port") << status << false << QStringLiteral("http://127.0.0.1:8074") << false
                                           << QByteArray("HTTP/1.1 307 Temporary Redirect")
                                           << QByteArray("\r\nLocation: http://127.0.0.1:8074/status\r\n");
        QTest::newRow("moved without a port")
            << status << false << QStringLiteral("http://20417.proxy2.kiwisdr.com") << true
            << QByteArray("HTTP/1.1 307 Temporary Redirect")
            << QByteArray("\r\nLocation: http://20417.proxy2.kiwisdr.com/kiwi/0/SND\r\n");
        QTest::newRow("upgrade answered") << status << false << QString() << true
                                          << QByteArray("HTTP/1.1 101") << QByteArray();
    }

    void httpAnswers()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, notOnline);
        QFETCH(QString, redirectBase);
        QFETCH(bool, upgrade);
        QFETCH(QByteArray, answerStart);
        QFETCH(QByteArray, answerHas);
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer(status);
        kiwi.setNotOnline(notOnline);
        kiwi.setHttpRedirect(redirectBase);
        QVERIFY(kiwi.listen());
        // httpAnswer() waits for the connection to close, which does not happen after a successful
        // upgrade, so a WebSocket client checks this row.
        if (upgrade && answerStart.startsWith("HTTP/1.1 101")) {
            // The WebSocket server keeps the connection open after its answer.
            Listener client(kiwi.port());
            QVERIFY(QSignalSpy(&client.socket, &QWebSocket::connected).wait());
            return;
        }
        const QByteArray answer = httpAnswer(kiwi.port(), upgrade ? upgradeRequest() : statusRequest());
        QVERIFY2(answer.startsWith(answerStart), answer.constData());
        QVERIFY2(answer.contains(answerHas), answer.constData());
        // A request is counted even when the answer is 404 or a redirect, under its own kind, and
        // it must not leave a client behind.
        QCOMPARE(kiwi.statusRequests(), upgrade ? 0 : 1);
        QCOMPARE(kiwi.requestedPaths().size(), upgrade ? 1 : 0);
        QCOMPARE(kiwi.openClients(), 0);
    }

    void redirectsOnlyTheFirstRequests()
    {
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer("offline=no\n");
        kiwi.setHttpRedirect(QStringLiteral("http://127.0.0.1"), 307, 1);
        QVERIFY(kiwi.listen());
        const QByteArray moved = httpAnswer(kiwi.port(), statusRequest());
        QVERIFY2(moved.startsWith("HTTP/1.1 307 Temporary Redirect\r\n"), moved.constData());
        QVERIFY2(moved.contains("\r\nLocation: http://127.0.0.1/status\r\n"), moved.constData());
        const QByteArray answered = httpAnswer(kiwi.port(), statusRequest());
        QVERIFY2(answered.startsWith("HTTP/1.1 200 OK\r\n"), answered.constData());
        QVERIFY2(answered.endsWith("\r\n\r\noffline=no\n"), answered.constData());
        QCOMPARE(kiwi.statusRequests(), 2);
    }

    // A server that sends its answer a byte at a time, without end, as a
    // hostile or broken one may.
    void statusDrips()
    {
        SimulatedKiwi kiwi;
        const QByteArray status = "offline=no\n";
        kiwi.setStatusAnswer(status);
        kiwi.setPathBehaviour(QStringLiteral("/status"), SimulatedKiwi::PathBehaviour::Drip);
        QVERIFY(kiwi.listen());
        QTcpSocket socket;
        QByteArray answer;
        QList<int> arrivals;
        QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(statusRequest()); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
            answer += socket.readAll();
            arrivals << answer.size();
        });
        socket.connectToHost(QHostAddress::LocalHost, kiwi.port());
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        QTRY_VERIFY(answer.size() >= head.size() + status.size() + 2);
        QVERIFY2(answer.startsWith(head + status + status.left(2)), answer.constData());
        // After the head, one byte at a time.
        QVERIFY(arrivals.size() >= status.size());
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }

    // Each message makes two rows: one where the connection stays open after the refusal and one
    // where the receiver closes it. A badp refusal answers the login, so the sample rate comes
    // before it; the others are the first message sent.
    void refusalsOnTheFirstFrame_data()
    {
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<bool>("olderFirmware");
        QTest::addColumn<bool>("rateFirst");
        for (const char *message :
             {"MSG too_busy=8", "MSG redirect=http%3A%2F%2Fkiwi.example.org%3A8073%2F",
              "MSG reason_disabled=Antenna%20work down=0", "MSG reason_disabled= down=1",
              "MSG reason_disabled= down=2", "MSG reason_disabled= down=3", "MSG exclusive_use",
              "MSG badp=1", "MSG badp=5"}) {
            const bool rateFirst = QByteArray(message).startsWith("MSG badp");
            QTest::newRow(message) << QByteArray(message) << false << rateFirst;
            QTest::newRow(QByteArray(message + QByteArray(", closed")).constData())
                << QByteArray(message) << true << rateFirst;
        }
    }

    void refusalsOnTheFirstFrame()
    {
        QFETCH(QByteArray, refusal);
        QFETCH(bool, olderFirmware);
        QFETCH(bool, rateFirst);
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        kiwi.setRefusal(refusal);
        kiwi.setClosesAfterRefusal(olderFirmware);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        QVERIFY(QSignalSpy(&client.socket, &QWebSocket::connected).wait());
        // All four start commands go out, although the first one already brings the refusal. The
        // rest must not start audio or draw another message.
        client.sendStartCommands();
        QTRY_COMPARE(client.binary.size(), rateFirst ? 2 : 1);
        fakeNow += 2000;
        kiwi.pump();
        // Nothing the receiver sends comes after its close; an open socket answers a ping.
        if (olderFirmware)
            QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        else
            QVERIFY(pingRoundTrip(client.socket));
        QCOMPARE(client.binary.last(), refusal);
        QVERIFY(client.sndFrames().isEmpty());
        QTRY_COMPARE(client.socket.state() == QAbstractSocket::UnconnectedState, olderFirmware);
    }

    // Runs without the program clock, so audio and the 600 ms limit pass by themselves, without
    // pump(). A wrong password may be followed by the right one on the same connection, as long as
    // the limit has not run out.
    void passwordCheck()
    {
        SimulatedKiwi kiwi;
        kiwi.setPassword(QStringLiteral("Sésame 1"));
        kiwi.setPasswordTimeoutMs(600);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        QVERIFY(QSignalSpy(&client.socket, &QWebSocket::connected).wait());
        client.socket.sendTextMessage(QStringLiteral("SET auth t=kiwi p="));
        QTRY_COMPARE(client.binary.size(), 2);
        QCOMPARE(client.binary.last(), QByteArray("MSG badp=1"));
        // Accepted although it starts with a small s, so case is ignored. The accented letter and
        // the space arrive percent-encoded and are decoded before the comparison.
        client.socket.sendTextMessage(QStringLiteral("SET auth t=kiwi p=s%C3%A9same%201"));
        QTRY_VERIFY(client.binary.contains("MSG badp=0"));
        client.sendStartCommands();
        QTRY_VERIFY(!client.sndFrames().isEmpty());

        Listener late(kiwi.port());
        QVERIFY(QSignalSpy(&late.socket, &QWebSocket::connected).wait());
        late.socket.sendTextMessage(QStringLiteral("SET auth t=kiwi p=wrong"));
        // The sample rate, the refusal and, once the limit has run out, the timeout.
        QTRY_COMPARE(late.binary.size(), 3);
        QCOMPARE(late.binary.at(1), QByteArray("MSG badp=1"));
        QCOMPARE(late.binary.at(2), QByteArray("MSG password_timeout"));
        QCOMPARE(late.socket.state(), QAbstractSocket::ConnectedState);
        // The first client's time limit, of the same length and started
        // earlier, has run out too: what it led to has come before a pong.
        QVERIFY(pingRoundTrip(client.socket));
        QVERIFY(!client.binary.contains("MSG password_timeout"));
        // The right password comes too late here: the connection is still open, but it gets no
        // answer.
        late.socket.sendTextMessage(QStringLiteral("SET auth t=kiwi p=s%C3%A9same%201"));
        QVERIFY(pingRoundTrip(late.socket));
        QCOMPARE(late.binary.size(), 3);
    }

    void appCheckStopsTheAudio()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        kiwi.setAppLimit(2, 800);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        startStream(kiwi, client);
        fakeNow += 1000;
        kiwi.pump();
        QTRY_VERIFY(!client.sndFrames().isEmpty());
        // The limit's number comes back in the message. It is sent while audio is already running,
        // unlike the refusals on the first frame.
        QTRY_COMPARE(client.binary.last(), QByteArray("MSG too_busy=2"));
        // Counted after the message has arrived, so frames sent before the check do not disturb
        // the comparison.
        const int frames = client.sndFrames().size();
        // Seconds of audio fall due after the check, and none of it comes.
        fakeNow += 5000;
        kiwi.pump();
        QVERIFY(pingRoundTrip(client.socket));
        QCOMPARE(client.sndFrames().size(), frames);
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    }

    void kickClosesOnOlderFirmware()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        // The setting for refusals also covers a stream that is already running: here stopAudio()
        // closes the connection, while in streamsEndByCloseOrByKick() it stays open.
        kiwi.setClosesAfterRefusal(true);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        startStream(kiwi, client);
        fakeNow += 1000;
        kiwi.pump();
        QTRY_COMPARE(client.sndFrames().size(), 5);
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        kiwi.stopAudio("MSG ip_limit=60,127.0.0.1");
        QVERIFY(closed.wait());
        // The reason must still reach the client, as its last message before the close.
        QCOMPARE(client.binary.last(), QByteArray("MSG ip_limit=60,127.0.0.1"));
    }

    void clientWithoutKeepaliveIsDropped()
    {
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        QVERIFY(kiwi.listen());
        Listener client(kiwi.port());
        startStream(kiwi, client);
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        fakeNow += 59000;
        kiwi.pump();
        client.socket.sendTextMessage(QStringLiteral("SET keepalive"));
        // The command has to be read while the clock still shows 59 seconds; moving on earlier
        // would record it at a later time.
        QTRY_COMPARE(kiwi.commandTexts().size(), 5);
        fakeNow += 59000;
        kiwi.pump();
        // 118 seconds after the start, but 59 after the keepalive, so the client stays.
        QVERIFY(pingRoundTrip(client.socket));
        QCOMPARE(closed.count(), 0);
        // Now 61 seconds after the keepalive, and the client is dropped. The ping 2 seconds before
        // did not count as a sign of life; a command is needed.
        fakeNow += 2000;
        kiwi.pump();
        QVERIFY(closed.wait());
    }

    // The program stops a client's audio as the fixture does: with the
    // chosen kick, the app check or the password time-out, each after the
    // time given.
    void programStopsTheAudio_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("audioFirst");
        QTest::addColumn<QByteArray>("message");
        const QString kick = QStringLiteral("--kick-after");
        const QString kickMessage = QStringLiteral("--kick-message");
        QTest::newRow("daily limit") << QStringList{kick, QStringLiteral("1.5"), kickMessage,
                                                    QStringLiteral("MSG ip_limit=60%2C127.0.0.1")}
                                     << true << QByteArray("MSG ip_limit=60%2C127.0.0.1");
        QTest::newRow("inactivity") << QStringList{kick, QStringLiteral("1.5"), kickMessage,
                                                   QStringLiteral("MSG inactivity_timeout=30")}
                                    << true << QByteArray("MSG inactivity_timeout=30");
        QTest::newRow("operator's text") << QStringList{kick, QStringLiteral("1.5"), kickMessage,
                                                        QStringLiteral("MSG kiwi_kick=1,Contest%20weekend")}
                                         << true << QByteArray("MSG kiwi_kick=1,Contest%20weekend");
        QTest::newRow("app check") << QStringList{QStringLiteral("--app-limit"), QStringLiteral("2"),
                                                  QStringLiteral("--app-check-after"), QStringLiteral("0.3")}
                                   << true << QByteArray("MSG too_busy=2");
        QTest::newRow("password time-out") << QStringList{QStringLiteral("--password"), QStringLiteral("pw"),
                                                          QStringLiteral("--password-timeout"), QStringLiteral("0.3")}
                                           << false << QByteArray("MSG password_timeout");
    }

    void programStopsTheAudio()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, audioFirst);
        QFETCH(QByteArray, message);
        SimulatorProgram program(options);
        QVERIFY(program.listening());
        Listener client(program.port);
        QVERIFY(QSignalSpy(&client.socket, &QWebSocket::connected).wait());
        client.sendStartCommands();
        if (audioFirst)
            QTRY_VERIFY(!client.sndFrames().isEmpty());
        QTRY_COMPARE(client.binary.value(client.binary.size() - 1), message);
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    }

    // The program plays each frequency's recordings, FT8's or FT4's, and
    // serves as many streams as it has channels.
    void programTunesAndLimitsChannels()
    {
        QTemporaryDir folder;
        const QString ft8 = folder.filePath(QStringLiteral("ft8.wav"));
        const QString ft4 = folder.filePath(QStringLiteral("ft4.wav"));
        const QString status = folder.filePath(QStringLiteral("status.txt"));
        writeWav(ft8, QVector<qint16>(AudioLoop::periodSamples, 1000));
        writeWav(ft4, QVector<qint16>(Modes::slotSampleCount(Mode::Ft4), -3000));
        // A status page without the counts gets them at its end.
        writeFile(status, "status=active\nname=Sim");
        SimulatorProgram program({QStringLiteral("--recording"), QStringLiteral("7.074=") + ft8,
                                  QStringLiteral("--ft4-recording"), QStringLiteral("14.080=") + ft4,
                                  QStringLiteral("--channels"), QStringLiteral("2"), QStringLiteral("--status"), status});
        QVERIFY(program.listening());
        const QList<QPair<QString, int>> tunings{{QStringLiteral("7074.000"), 1000}, {QStringLiteral("14080.000"), -3000}};
        std::vector<std::unique_ptr<Listener>> clients;
        for (const auto &tuning : tunings) {
            clients.push_back(std::make_unique<Listener>(program.port, QStringLiteral("/kiwi/%1/SND").arg(clients.size())));
            QVERIFY(QSignalSpy(&clients.back()->socket, &QWebSocket::connected).wait());
            clients.back()->sendStartCommands(tuning.first);
            QTRY_VERIFY(clients.back()->sndFrames().size() >= 2);
            QVERIFY(qAbs(clients.back()->audio().at(3000) - tuning.second) < 50);
        }
        Listener busy(program.port, QStringLiteral("/kiwi/9/SND"));
        QVERIFY(QSignalSpy(&busy.socket, &QWebSocket::connected).wait());
        busy.sendStartCommands();
        QTRY_COMPARE(busy.binary, QList<QByteArray>{"MSG too_busy=2"});
        QVERIFY(httpAnswer(program.port, statusRequest()).endsWith("\r\n\r\nstatus=active\nname=Sim\nusers=2\nusers_max=2\n"));
    }

    void programRedirects_data()
    {
        QTest::addColumn<QStringList>("code");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("307 unless told") << QStringList() << QByteArray("HTTP/1.1 307 Temporary Redirect");
        QTest::newRow("301") << QStringList{QStringLiteral("--redirect-code"), QStringLiteral("301")}
                             << QByteArray("HTTP/1.1 301 Moved Permanently");
        QTest::newRow("308") << QStringList{QStringLiteral("--redirect-code"), QStringLiteral("308")}
                             << QByteArray("HTTP/1.1 308 Permanent Redirect");
    }

    void programRedirects()
    {
        QFETCH(QStringList, code);
        QFETCH(QByteArray, statusLine);
        SimulatorProgram program(QStringList{QStringLiteral("--redirect"), QStringLiteral("http://127.0.0.1:8074")}
                                 + code);
        QVERIFY(program.listening());
        const QByteArray answer = httpAnswer(program.port, statusRequest());
        QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.constData());
        QVERIFY2(answer.contains("\r\nLocation: http://127.0.0.1:8074/status\r\n"), answer.constData());
    }

    void programRefusesWrongValues_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("redirect code") << QStringList{QStringLiteral("--redirect-code"), QStringLiteral("302")}
                                       << "The redirect code must be 301, 307 or 308.";
        QTest::newRow("password time-out") << QStringList{QStringLiteral("--password-timeout"), QStringLiteral("soon")}
                                           << "--password-timeout takes a number of seconds.";
        QTest::newRow("app check") << QStringList{QStringLiteral("--app-check-after"), QStringLiteral("-1")}
                                   << "--app-check-after takes a number of seconds.";
        QTest::newRow("recording without a file")
            << QStringList{QStringLiteral("--recording"), QStringLiteral("7.074")}
            << "--recording takes MHz=wav[,wav...]: 7.074";
        QTest::newRow("FT4 recording without a frequency")
            << QStringList{QStringLiteral("--ft4-recording"), QStringLiteral("a.wav")}
            << "--ft4-recording takes MHz=wav[,wav...]: a.wav";
        QTest::newRow("channels") << QStringList{QStringLiteral("--channels"), QStringLiteral("0")}
                                  << "--channels takes a number of streams from 1.";
    }

    void programRefusesWrongValues()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, complaint);
        SimulatorProgram program(options);
        QVERIFY(program.process.waitForFinished());
        QCOMPARE(program.process.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(program.process.readAllStandardError()).trimmed(), complaint);
    }

    void programHelpNamesEveryOption()
    {
        SimulatorProgram program({QStringLiteral("--help")});
        QVERIFY(program.process.waitForFinished());
        const QString help = QString::fromUtf8(program.process.readAllStandardOutput());
        for (const char *option : {"--kick-after <seconds>", "--kick-message <message>", "--redirect <base>",
                                   "--redirect-code <code>", "--password-timeout <seconds>",
                                   "--app-limit <limit>", "--app-check-after <seconds>", "--older-firmware",
                                   "--recording <MHz=wav[,wav...]>", "--ft4-recording <MHz=wav[,wav...]>",
                                   "--channels <count>"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }
};

FARLISTEN_TEST_MAIN(KiwiSimTest)
#include "tst_kiwisim.moc"
