#include "app/clock.h"
#include "app/mainwindow.h"
#include "decode/capture.h"
#include "decode/slot.h"
#include "kiwi/adpcmstep.h"
#include "kiwi/linkstate.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/simulatedstream.h"
#include "support/slotfeed.h"
#include "support/testenv.h"
#include "support/windowprofile.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

namespace {

using Path = SimulatedKiwi::PathBehaviour;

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
    return at >= 0 && at + 1 < lines.size() ? lines.at(at + 1) : QString();
}

} // namespace

class IntakeTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = quarterMinuteMs;
    QTemporaryDir folder;

    // A window on the simulated receiver, with its capture in the test's folder.
    void prepare(MainWindow &window, const SimulatedKiwi &kiwi)
    {
        window.kiwiHost = QStringLiteral("127.0.0.1");
        window.kiwiPort = kiwi.port();
        window.capture->captureDir = folder.filePath(QStringLiteral("capture"));
    }

    // Connects the window to a receiver path that stays silent, so that the
    // test hands it frames itself on a real, current socket.
    void openSilent(MainWindow &window, SimulatedKiwi &kiwi)
    {
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/0/SND"), Path::StaySilent);
        QVERIFY(kiwi.listen());
        prepare(window, kiwi);
        window.connectReceiver();
        QTRY_VERIFY(window.kiwiSocket && window.kiwiSocket->state() == QAbstractSocket::ConnectedState);
    }

private Q_SLOTS:
    void init()
    {
        fakeNow = quarterMinuteMs;
        Clock::setSource([this] { return fakeNow; });
        LinkTimings::current() = LinkTimings();
        qunsetenv("TORV_KIWI_STAGE_CAPTURE_DIR");
        QDir(MainWindow::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    void cleanup()
    {
        Clock::setSource({});
        LinkTimings::current() = LinkTimings();
    }

    // Compressed frames give two samples per byte, 16-bit frames one per
    // two bytes; a frame shorter than its header gives none.
    void samplesPerFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("samples");
        QTest::newRow("compressed") << sndHeader(0x10) + QByteArray(7, '\x11') << 14;
        QTest::newRow("16-bit") << sndHeader(0x00) + QByteArray("\x01\x00\xff\xff\x00\x80", 6) << 3;
        QTest::newRow("16-bit, odd byte") << sndHeader(0x04) + QByteArray(7, '\x01') << 3;
        QTest::newRow("header only") << sndHeader(0x10) << 0;
    }

    void samplesPerFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, samples);
        SimulatedKiwi kiwi;
        MainWindow window;
        openSilent(window, kiwi);
        window.onBinaryFrame(window.kiwiSocket, frame);
        QVERIFY(window.capture->armed);
        QCOMPARE(window.capture->slotSamples, 0);
        QCOMPARE(window.capture->slotTiming.nextIndex(), qint64(samples));
        fakeNow += 1000;
        window.onBinaryFrame(window.kiwiSocket, frame);
        QCOMPARE(window.capture->slotTiming.nextIndex(), qint64(2 * samples));
        QCOMPARE(window.sndFrames, qint64(2));
        QVERIFY(window.sndVerified);
    }

    void sixteenBitSamplesAreLittleEndian()
    {
        SimulatedKiwi kiwi;
        MainWindow window;
        openSilent(window, kiwi);
        const QByteArray frame = sndHeader(0x00) + QByteArray("\x01\x00\xff\xff\x00\x80\x34\x12", 8);
        QCOMPARE(window.decodeSndAudio(frame), (QVector<qint16>{1, -1, -32768, 0x1234}));
        window.onBinaryFrame(window.kiwiSocket, frame);
        QCOMPARE(window.capture->slotTiming.nextIndex(), qint64(4));
        QCOMPARE(window.capture->adpcmPredictor, 0);
    }

    void shortFrameVerifiesWithoutAudio()
    {
        SimulatedKiwi kiwi;
        MainWindow window;
        openSilent(window, kiwi);
        window.onBinaryFrame(window.kiwiSocket, QByteArray("SND\x10\x01", 5));
        QVERIFY(window.sndVerified);
        QVERIFY(window.sessionActive);
        QCOMPARE(window.lastKeepaliveMs, fakeNow);
        QVERIFY(!window.capture->armed);
        QTRY_COMPARE(kiwi.commandTexts().count(QStringLiteral("SET keepalive")), 2);
    }

    void otherMessagesNeverVerify()
    {
        SimulatedKiwi kiwi;
        MainWindow window;
        openSilent(window, kiwi);
        ActivityCapture activity;
        QWebSocket stale;
        window.onBinaryFrame(&stale, sndHeader(0x10));
        window.onTextFrame(&stale, QStringLiteral("SND"));
        window.onBinaryFrame(nullptr, sndHeader(0x10));
        QCOMPARE(window.rxFrames, qint64(0));

        window.onBinaryFrame(window.kiwiSocket, QByteArray("MSG badp=0"));
        window.onBinaryFrame(window.kiwiSocket, QByteArray("SN"));
        window.onTextFrame(window.kiwiSocket, QStringLiteral("SND\x10 data"));
        QVERIFY(!window.sndVerified);
        QVERIFY(!window.sessionActive);
        QCOMPARE(window.otherFrames, qint64(2));
        QCOMPARE(window.sndFrames, qint64(0));
        QCOMPARE(window.rxFrames, qint64(3));
        QCOMPARE(window.rxBytes, qint64(10 + 2 + 9));
        QCOMPARE(window.lastFrameSize, 9);
        QCOMPARE(activity.lines(),
                 (QStringList{QStringLiteral("RX binary frame 1: size=10, ascii=MSG badp"),
                              QStringLiteral("RX binary frame 2: size=2, ascii=SN"),
                              QStringLiteral("RX text frame 3: SND\x10 data")}));
    }

    void messageLogLines()
    {
        SimulatedKiwi kiwi;
        MainWindow window;
        openSilent(window, kiwi);
        ActivityCapture activity;
        const QString longText = QString(180, QLatin1Char('x'));
        for (int message = 1; message <= 101; ++message) {
            if (message % 4 == 0)
                window.onTextFrame(window.kiwiSocket, longText + QStringLiteral("é"));
            else
                window.onBinaryFrame(window.kiwiSocket, QByteArray("MSG <x>"));
        }
        QStringList binaryNumbers;
        for (const QString &line : activity.lines().filter(QStringLiteral("RX binary frame ")))
            binaryNumbers << line.section(QLatin1Char(' '), 3, 3);
        QCOMPARE(binaryNumbers, (QStringList{"1:", "2:", "3:", "5:", "6:", "7:", "9:", "10:", "50:"}));
        QCOMPARE(activity.lines().filter(QStringLiteral("RX text frame ")).size(), 25);
        QVERIFY(activity.contains(QStringLiteral("RX text frame 100: ") + longText + QStringLiteral("...")));
        QVERIFY(activity.contains(QStringLiteral("RX binary frame 50: size=7, ascii=MSG &lt;x&gt;")));
        QCOMPARE(window.lastFrameSize, 7);
        QCOMPARE(window.rxBytes, qint64(76 * 7 + 25 * 182));
    }

    void textOnlyPathIsLeft()
    {
        Clock::setSource({});
        LinkTimings::current().firstSndTimeoutMs = 500;
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(QStringLiteral("/kiwi/0/SND"), Path::StaySilent);
        QVERIFY(kiwi.listen());
        MainWindow window;
        prepare(window, kiwi);
        ActivityCapture activity;
        window.connectReceiver();
        QTRY_VERIFY(window.kiwiSocket && window.kiwiSocket->state() == QAbstractSocket::ConnectedState);
        QTimer chatter;
        connect(&chatter, &QTimer::timeout, &kiwi, [&kiwi] { kiwi.sendText(QStringLiteral("hello")); });
        chatter.start(100);
        QTRY_VERIFY(window.sndVerified);
        QCOMPARE(window.currentEndpointPath, QStringLiteral("/kiwi/1/SND"));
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
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        const QVector<qint16> tone = toneRecording();
        kiwi.audio().addRecording(tone);
        QVERIFY(kiwi.listen());
        MainWindow window;
        prepare(window, kiwi);
        window.connectReceiver();
        QTRY_COMPARE(kiwi.commandTexts().size(), 7);
        const qint64 streamStart = fakeNow;
        const qint64 boundary = quarterMinuteMs + 15000;

        QVERIFY(runStreamUntil(kiwi, window, fakeNow, boundary - 1));
        QVERIFY(window.capture->armed && !window.capture->aligned);
        QCOMPARE(window.capture->slotStartMs, boundary);
        QCOMPARE(window.capture->slotSamples, 0);
        QVERIFY(window.capture->adpcmStepIndex != 0);
        QVERIFY(runStreamUntil(kiwi, window, fakeNow, boundary + 4000));
        QVERIFY(window.capture->aligned);

        // The slot begins with the sample taken at its quarter minute by the
        // stream's lag, which the frames' arrival (at most 50 ms late) shows.
        const qint64 kept = window.capture->slotSamples;
        const qint64 firstKept = window.capture->slotTiming.nextIndex() - kept;
        QVERIFY2(qAbs(streamStart + firstKept / 12.0 - boundary) <= 10, qPrintable(QString::number(firstKept)));

        SndProducer replay({}, kiwi.audio(), streamStart);
        const QList<QByteArray> frames = replay.framesDue(fakeNow);
        QCOMPARE(frames.size(), int(window.sndFrames));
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
        const auto *slot = reinterpret_cast<const qint16 *>(window.capture->slotPcm.constData());
        QCOMPARE(QVector<qint16>(slot, slot + kept), decoded.mid(int(firstKept)));
        const QVector<qint16> source = replay.frameSamples(firstKept / 2048) + replay.frameSamples(firstKept / 2048 + 1);
        for (int i = 0; i < 2048; ++i)
            QVERIFY2(qAbs(slot[i] - source.at(int(firstKept % 2048) + i)) < 1000, qPrintable(QString::number(i)));
        QCOMPARE(window.capture->adpcmPredictor, predictor);
    }

    void armingFailureShowsInTheTitle()
    {
        Clock::setSource({});
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        MainWindow window;
        prepare(window, kiwi);
        window.capture->captureDir.clear();
        ActivityCapture activity;
        window.connectReceiver();
        QTRY_VERIFY(window.sndFrames >= 3);
        QVERIFY(window.sndVerified);
        QVERIFY(!window.capture->armed);
        QCOMPARE(window.windowTitle(), QStringLiteral("TORV Farlisten (ADPCM WAV Failed)"));
        QCOMPARE(activity.lines().filter(QStringLiteral("Capture directory was not configured.")).size(), 1);
        QCOMPARE(window.statusLabel->text(), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 0"));
    }

    void evidenceReportAtFramesOneAndTwenty()
    {
        QTemporaryDir evidence;
        qputenv("TORV_KIWI_STAGE_CAPTURE_DIR", evidence.path().toLocal8Bit());
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        QVERIFY(kiwi.listen());
        MainWindow window;
        prepare(window, kiwi);
        window.frequencyMhz = 7.074;
        ActivityCapture activity;
        window.connectReceiver();
        const QString path = evidence.filePath(QStringLiteral("TORV_KIWI_STAGE17C_LIVE_SND_EVIDENCE_%1.txt")
                                                   .arg(Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
        QCOMPARE(window.evidencePath, path);
        QTRY_COMPARE(kiwi.commandTexts().size(), 7);
        const qint64 start = fakeNow;
        const QString updated = QStringLiteral("Live SND evidence updated: ") + path;

        QVERIFY(runStreamUntil(kiwi, window, fakeNow, start + 171));
        QCOMPARE(window.sndFrames, qint64(1));
        QCOMPARE(activity.count(updated), 1);
        QCOMPARE(evidenceValue(QString::fromUtf8(readFile(path)), QStringLiteral("SND frames:")), QStringLiteral("1"));

        QVERIFY(runStreamUntil(kiwi, window, fakeNow, start + 20 * 2048 / 12 + 1));
        QCOMPARE(window.sndFrames, qint64(20));
        QCOMPARE(activity.count(updated), 2);
        const QString report = QString::fromUtf8(readFile(path));
        QCOMPARE(evidenceValue(report, QStringLiteral("SND frames:")), QStringLiteral("20"));
        QCOMPARE(evidenceValue(report, QStringLiteral("RX frames:")), QStringLiteral("26"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Other binary frames:")), QStringLiteral("6"));
        QCOMPARE(evidenceValue(report, QStringLiteral("RX bytes:")), QString::number(window.rxBytes));
        QCOMPARE(evidenceValue(report, QStringLiteral("Last frame size:")), QStringLiteral("1034"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Host:")), QStringLiteral("127.0.0.1"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Port:")), QString::number(kiwi.port()));
        QCOMPARE(evidenceValue(report, QStringLiteral("Endpoint:")), QStringLiteral("/kiwi/0/SND"));
        QCOMPARE(evidenceValue(report, QStringLiteral("Frequency MHz:")), QStringLiteral("7.074000"));
        const QString executable = QCoreApplication::applicationFilePath();
        QCOMPARE(evidenceValue(report, QStringLiteral("Executable:")), executable);
        QFile program(executable);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(evidenceValue(report, QStringLiteral("Executable SHA-256:")),
                 QString::fromLatin1(QCryptographicHash::hash(program.readAll(), QCryptographicHash::Sha256)
                                         .toHex()
                                         .toUpper()));

        QVERIFY(runStreamUntil(kiwi, window, fakeNow, start + 39 * 2048 / 12 + 1));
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
        MainWindow window;
        openSilent(window, kiwi);
        QCOMPARE(window.evidencePath.isEmpty(), !named);
        ActivityCapture activity;
        window.onBinaryFrame(window.kiwiSocket, sndHeader(0x10));
        QCOMPARE(activity.lines().filter(QStringLiteral("evidence")).size(), named ? 1 : 0);
        if (named)
            QVERIFY(activity.lines().filter(QStringLiteral("evidence")).first().startsWith(line));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("missing"))));
        QVERIFY(window.sndVerified);
    }

    // The whole road: the simulated receiver plays two ft8sim recordings in
    // turn, each starting on its quarter minute, and the window's slots
    // decode with the real jt9 in their own slots.
    void slotsDecodeWithRealJt9()
    {
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        const QStringList messages{QStringLiteral("CQ K1ABC FN42"), QStringLiteral("W9XYZ K1ABC -11")};
        SimulatedKiwi kiwi;
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        SndProducer::Settings settings;
        settings.networkDelayMs = 150;
        kiwi.setStreamSettings(settings);
        for (int i = 0; i < messages.size(); ++i) {
            const QString wav = ft8Recording(folder.path(), {messages.at(i), 1200, 0, -12}, QStringLiteral("%1.wav").arg(i));
            QVERIFY(!wav.isEmpty());
            QString error;
            QVERIFY2(kiwi.audio().addWavFile(wav, &error), qPrintable(error));
        }
        QVERIFY(kiwi.listen());

        MainWindow window;
        prepare(window, kiwi);
        QList<QPair<QString, QStringList>> slots;
        QObject::connect(window.capture, &KiwiAudioCapture::slotDecoded,
                         [&slots](qint64 slotStart, const QList<Ft8Decode> &decodes) {
                             slots.append({slotLabel(slotStart), decodeLinesOf(decodes)});
                         });
        fakeNow = quarterMinuteMs + 1000;
        window.connectReceiver();
        QTRY_COMPARE(kiwi.commandTexts().size(), 7);
        QVERIFY(runStreamUntil(kiwi, window, fakeNow, quarterMinuteMs + 45300, 40));
        QCOMPARE(window.statusLabel->text(), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 0"));

        QTRY_COMPARE_WITH_TIMEOUT(slots.size(), 2, 120000);
        for (int slot = 0; slot < 2; ++slot) {
            const qint64 slotStart = quarterMinuteMs + 15000 * (slot + 1);
            QCOMPARE(slots.at(slot).first, slotLabel(slotStart));
            const QString message = messages.at(int(slotStart / 15000 % messages.size()));
            QCOMPARE(slots.at(slot).second.size(), 1);
            const QString line = slots.at(slot).second.first();
            QVERIFY2(line.endsWith(message), qPrintable(line));
            // ft8sim starts a transmission 0.5 s into its recording, which
            // jt9 reads as DT 0; the network delay comes on top.
            const double dt = line.simplified().section(QLatin1Char(' '), 2, 2).toDouble();
            QVERIFY2(dt > 0.0 && dt < 0.5, qPrintable(line));
        }
    }
};

FARLISTEN_TEST_MAIN(IntakeTest)
#include "tst_intake.moc"
