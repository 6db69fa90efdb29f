#include "core/decode/slot.h"
#include "core/link/adpcmstep.h"
#include "core/link/evidencereport.h"
#include "core/link/framerules.h"
#include "core/link/linkstate.h"
#include "core/link/framelog.h"
#include "core/link/receivercommands.h"
#include "core/link/sndaudio.h"
#include "support/filecontent.h"
#include "support/manualclock.h"
#include "support/testenv.h"

#include <QTemporaryDir>

// QTest columns store their values by meta type, so both enums are declared here, at namespace
// scope and before the first addColumn that uses them.
Q_DECLARE_METATYPE(LinkState)
Q_DECLARE_METATYPE(LinkEvent)

class LinkRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingCommands()
    {
        // The whole list is compared, so an added, dropped or reordered command fails. 14.074 MHz
        // goes out in kHz with three decimals, as 14074.000.
        QCOMPARE(ReceiverCommands::opening(14.074),
                 (QStringList{
                     QStringLiteral("SET auth t=kiwi p="),
                     QStringLiteral("SET ident_user=TORV_Farlisten"),
                     QStringLiteral("SET keepalive"),
                     QStringLiteral("SET AR OK in=12000 out=12000"),
                     QStringLiteral("SET compression=1"),
                     QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=14074.000"),
                     QStringLiteral("SET agc=1 hang=0 thresh=-100 slope=6 decay=1000 manGain=50"),
                 }));
    }

    // Each row multiplies MHz by 1000 and keeps three decimals: 10.1365 becomes 10136.500, and a
    // value below 1 MHz such as 0.1375 becomes 137.500.
    void tuningFrequencyInKhz_data()
    {
        QTest::addColumn<double>("mhz");
        QTest::addColumn<QString>("khz");
        QTest::newRow("40 m") << 7.074 << "7074.000";
        QTest::newRow("half kHz") << 10.1365 << "10136.500";
        QTest::newRow("6 m") << 50.313 << "50313.000";
        QTest::newRow("long wave") << 0.1375 << "137.500";
    }

    void tuningFrequencyInKhz()
    {
        QFETCH(double, mhz);
        QFETCH(QString, khz);
        // Position 5 is the sixth opening command, the one that carries the frequency. A command
        // inserted before it shifts the index and fails every row here, even when the frequency is
        // right.
        QCOMPARE(ReceiverCommands::opening(mhz).at(5),
                 QStringLiteral("SET mod=usb low_cut=300 high_cut=3000 freq=") + khz);
    }

    // Verified data decides first, then probing: the streaming row has both flags set and reads
    // Connected. With both flags off the path is ignored, so the idle row gives only Disconnected
    // although it has one.
    void connectionTexts_data()
    {
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("probing");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // QTest turns these narrow literals into QString as UTF-8, which keeps the long dash
        // intact. The size is in units of 1048576 bytes: 1572864 / 1048576 = 1.50.
        QTest::newRow("streaming")
            << true << true << "/kiwi/2/SND"
            << "Connected — 14.074000 MHz\nEndpoint: /kiwi/2/SND\nSND: 1500 frames   1.50 MB\n"
               "Other: 7   Last: 1034 bytes";
        // An empty path is shown as two hyphens, so the Endpoint line is there even before a path
        // is known.
        QTest::newRow("probing, no path yet")
            << false << true << ""
            << "Connecting — 14.074000 MHz\nEndpoint: --\nNo verified SND data yet.";
        QTest::newRow("probing") << false << true << "/kiwi/1/SND"
                                 << "Connecting — 14.074000 MHz\nEndpoint: /kiwi/1/SND\nNo verified "
                                    "SND data yet.";
        QTest::newRow("idle") << false << false << "/kiwi/1/SND" << "Disconnected";
    }

    void connectionTexts()
    {
        QFETCH(bool, verified);
        QFETCH(bool, probing);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The braces fill the argument by position: verified, probing, MHz, path, SND frames,
        // bytes, other frames, last size. Neighbouring numbers swapped by mistake could still
        // compile, which is why the four counts all differ.
        QCOMPARE(connectionText({verified, probing, 14.074, path, 1500, 1572864, 7, 1034}), expected);
    }

    // A failed probe says what the socket last reported, in the dialog and
    // in the activity log alike.
    void probeFailureCauses_data()
    {
        QTest::addColumn<int>("error"); // -1: no socket error came
        QTest::addColumn<QString>("cause");
        QTest::newRow("host not found") << int(QAbstractSocket::HostNotFoundError)
                                        << " (host not found: kiwi.example)";
        QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError) << " (connection refused)";
        QTest::newRow("closed") << int(QAbstractSocket::RemoteHostClosedError) << " (closed by the receiver)";
        QTest::newRow("timed out") << int(QAbstractSocket::SocketTimeoutError) << " (timed out)";
        QTest::newRow("network") << int(QAbstractSocket::NetworkError) << " (network unreachable)";
        QTest::newRow("proxy") << int(QAbstractSocket::ProxyNotFoundError) << " (the network proxy failed)";
        QTest::newRow("unknown") << int(QAbstractSocket::UnknownSocketError) << "";
        QTest::newRow("none") << -1 << "";
    }

    void probeFailureCauses()
    {
        QFETCH(int, error);
        QFETCH(QString, cause);
        const auto reported = error < 0 ? std::nullopt
                                        : std::optional<QAbstractSocket::SocketError>(QAbstractSocket::SocketError(error));
        const QString host = QStringLiteral("kiwi.example");
        QCOMPARE(probeFailedText(reported, host), QStringLiteral("Failed — no Kiwi SND endpoint produced data") + cause);
        QCOMPARE(probeFailedLine(reported, host),
                 QStringLiteral("Kiwi WebSocket probe failed for all tested endpoints%1.").arg(cause));
    }

    void probeFailureHostIsSafe()
    {
        QCOMPARE(socketErrorCause(QAbstractSocket::HostNotFoundError, QStringLiteral("a\nb")),
                 QStringLiteral("host not found: a\\u000Ab"));
    }

    // Every event in every state.
    void linkTransitions_data()
    {
        QTest::addColumn<LinkState>("state");
        QTest::addColumn<LinkEvent>("event");
        QTest::addColumn<LinkState>("next");
        using S = LinkState;
        using E = LinkEvent;
        // Five states times eight events give 40 rows; a new state or event needs its own rows
        // here. A connect request leads to Opening and a disconnect to Idle from every state.
        // Events that come too late change nothing: Ended ignores first audio, and Streaming
        // ignores next path and paths exhausted. First audio moves Opening straight to Streaming,
        // even without a socket opened event before it.
        const struct { const char *name; S state; E event; S next; } rows[] = {
            {"idle, connect", S::Idle, E::ConnectRequested, S::Opening},
            {"idle, next path", S::Idle, E::NextPath, S::Idle},
            {"idle, socket opened", S::Idle, E::SocketOpened, S::Idle},
            {"idle, first audio", S::Idle, E::FirstAudio, S::Idle},
            {"idle, paths exhausted", S::Idle, E::PathsExhausted, S::Idle},
            {"idle, stream stopped", S::Idle, E::StreamStopped, S::Idle},
            {"idle, disconnect", S::Idle, E::Disconnected, S::Idle},
            {"idle, refused", S::Idle, E::Refused, S::Idle},
            {"opening, connect", S::Opening, E::ConnectRequested, S::Opening},
            {"opening, next path", S::Opening, E::NextPath, S::Opening},
            {"opening, socket opened", S::Opening, E::SocketOpened, S::AwaitingSnd},
            {"opening, first audio", S::Opening, E::FirstAudio, S::Streaming},
            {"opening, paths exhausted", S::Opening, E::PathsExhausted, S::Ended},
            {"opening, stream stopped", S::Opening, E::StreamStopped, S::Opening},
            {"opening, disconnect", S::Opening, E::Disconnected, S::Idle},
            {"opening, refused", S::Opening, E::Refused, S::Ended},
            {"awaiting, connect", S::AwaitingSnd, E::ConnectRequested, S::Opening},
            {"awaiting, next path", S::AwaitingSnd, E::NextPath, S::Opening},
            {"awaiting, socket opened", S::AwaitingSnd, E::SocketOpened, S::AwaitingSnd},
            {"awaiting, first audio", S::AwaitingSnd, E::FirstAudio, S::Streaming},
            {"awaiting, paths exhausted", S::AwaitingSnd, E::PathsExhausted, S::Ended},
            {"awaiting, stream stopped", S::AwaitingSnd, E::StreamStopped, S::AwaitingSnd},
            {"awaiting, disconnect", S::AwaitingSnd, E::Disconnected, S::Idle},
            {"awaiting, refused", S::AwaitingSnd, E::Refused, S::Ended},
            {"streaming, connect", S::Streaming, E::ConnectRequested, S::Opening},
            {"streaming, next path", S::Streaming, E::NextPath, S::Streaming},
            {"streaming, socket opened", S::Streaming, E::SocketOpened, S::Streaming},
            {"streaming, first audio", S::Streaming, E::FirstAudio, S::Streaming},
            {"streaming, paths exhausted", S::Streaming, E::PathsExhausted, S::Streaming},
            {"streaming, stream stopped", S::Streaming, E::StreamStopped, S::Ended},
            {"streaming, disconnect", S::Streaming, E::Disconnected, S::Idle},
            {"streaming, refused", S::Streaming, E::Refused, S::Ended},
            {"ended, connect", S::Ended, E::ConnectRequested, S::Opening},
            {"ended, next path", S::Ended, E::NextPath, S::Ended},
            {"ended, socket opened", S::Ended, E::SocketOpened, S::Ended},
            {"ended, first audio", S::Ended, E::FirstAudio, S::Ended},
            {"ended, paths exhausted", S::Ended, E::PathsExhausted, S::Ended},
            {"ended, stream stopped", S::Ended, E::StreamStopped, S::Ended},
            {"ended, disconnect", S::Ended, E::Disconnected, S::Idle},
            {"ended, refused", S::Ended, E::Refused, S::Ended},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << row.state << row.event << row.next;
    }

    void linkTransitions()
    {
        QFETCH(LinkState, state);
        QFETCH(LinkEvent, event);
        QFETCH(LinkState, next);
        // The next state depends on these two arguments alone, so each row stands by itself and no
        // sequence of events has to be replayed.
        QCOMPARE(nextLinkState(state, event), next);
    }

    // The members the rest of the program reads follow from the state.
    void probingFollowsState_data()
    {
        // Probing stays true while Streaming; it covers the whole time between a connect request
        // and the end, not just the search for a path. Code that wants to know whether audio has
        // arrived needs another test.
        QTest::addColumn<LinkState>("state");
        QTest::addColumn<bool>("probing");
        QTest::newRow("idle") << LinkState::Idle << false;
        QTest::newRow("opening") << LinkState::Opening << true;
        QTest::newRow("awaiting audio") << LinkState::AwaitingSnd << true;
        QTest::newRow("streaming") << LinkState::Streaming << true;
        QTest::newRow("ended") << LinkState::Ended << false;
    }

    void probingFollowsState()
    {
        QFETCH(LinkState, state);
        QFETCH(bool, probing);
        QCOMPARE(linkProbing(state), probing);
    }

    void binaryLogLines()
    {
        // Messages 1 to 10 are logged, then every 50th. Collecting the numbers that pass also
        // proves that those in between, such as 11, 51 and 210, are left out.
        QList<qint64> logged;
        for (qint64 number = 1; number <= 210; ++number)
            if (FrameRules::logsBinaryMessage(number))
                logged << number;
        QCOMPARE(logged, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 50, 100, 150, 200}));
    }

    void evidenceWrites()
    {
        // The first frame writes, then every 20th. The loop starts at -1 because 0 is a multiple
        // of 20 and still must not write, and it runs to 61 to show that 21, 41 and 61 do not
        // count as a first frame.
        QList<qint64> written;
        for (qint64 frames = -1; frames <= 61; ++frames)
            if (FrameRules::writesEvidence(frames))
                written << frames;
        QCOMPARE(written, (QList<qint64>{1, 20, 40, 60}));
    }

    void keepaliveAtMostEveryFiveSeconds_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<bool>("due");
        // The bound is inclusive: 10999 - 6000 = 4999 ms is too early, 11000 - 6000 = 5000 ms is
        // due. A last time of 0 goes with the first frame, where the keepalive is due at once.
        QTest::newRow("first frame") << quarterMinuteMs << qint64(0) << true;
        QTest::newRow("4999 ms later") << qint64(10999) << qint64(6000) << false;
        QTest::newRow("5000 ms later") << qint64(11000) << qint64(6000) << true;
    }

    void keepaliveAtMostEveryFiveSeconds()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, last);
        QFETCH(bool, due);
        QCOMPARE(FrameRules::keepaliveDue(now, last), due);
    }

    void asciiPreview_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("preview");
        QTest::newRow("snd frame") << QByteArray("SND\x10\x01\x00\x00\x00\x02\x1c", 10) << "SND\\u0010\\u0001";
        QTest::newRow("escaped") << QByteArray("<a&\"b\">zzz") << "&lt;a&amp;\"b\"&gt;z";
        QTest::newRow("quote and entity text") << QByteArray("\"&quot;\"") << "\"&amp;quot;\"";
        QTest::newRow("latin-1") << QByteArray("MSG \xe9t\xe9") << QString::fromLatin1("MSG \xe9t\xe9");
        QTest::newRow("zero first") << QByteArray("\0SND", 4) << "";
        QTest::newRow("escape sequence") << QByteArray("\x1b[2J\x1b]0;") << "\\u001B[2J\\u001B]0;";
    }

    void asciiPreview()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, preview);
        QCOMPARE(FrameRules::asciiPreview(message), preview);
    }

    void textShortening()
    {
        // 180 characters is the longest text kept whole. With 181, the first 180 stay and three
        // dots follow, so a shortened text is 183 characters long.
        const QString longest(180, QLatin1Char('a'));
        QCOMPARE(FrameRules::shortenedText(longest), longest);
        QCOMPARE(FrameRules::shortenedText(longest + QLatin1Char('b')), longest + QStringLiteral("..."));
    }

    // Audio is a frame that gives at least one sample; sizes never overflow.
    void sndAudioSamples_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<bool>("audio");
        // The audio header is 10 bytes, here the tag, a flag byte and six zeros. Flag 0x10 means
        // compressed, two samples per byte, so 1024 bytes give 2048. With flag 0 a sample takes
        // two bytes.
        const QByteArray compressed = QByteArray("SND\x10", 4) + QByteArray(6, '\0');
        const QByteArray plain = QByteArray("SND\x00", 4) + QByteArray(6, '\0');
        QTest::newRow("receiver frame") << compressed + QByteArray(1024, '\x11') << qint64(2048) << true;
        QTest::newRow("one byte") << compressed + 'x' << qint64(2) << true;
        QTest::newRow("16-bit pair") << plain + "ab" << qint64(1) << true;
        // Half a 16-bit sample is no sample: the single byte rounds down to 0, and the frame then
        // does not count as audio.
        QTest::newRow("16-bit odd byte") << plain + 'a' << qint64(0) << false;
        QTest::newRow("header only") << compressed << qint64(0) << false;
        QTest::newRow("three bytes") << QByteArray("SND") << qint64(0) << false;
        // The 10 header bytes are taken off the payload so that the whole frame is exactly the
        // largest message size.
        QTest::newRow("largest message") << compressed + QByteArray(FrameRules::largestMessageSize - 10, '\x77')
                                         << qint64(2 * (FrameRules::largestMessageSize - 10)) << true;
        // The sample count does not look at the tag: 25 bytes less 10 leave 15, and the fourth
        // byte, a space, lacks the 0x10 bit, so 15 / 2 gives 7. Only carriesAudio turns the frame
        // down, so the count alone must not be used to recognise audio.
        QTest::newRow("not SND") << QByteArray("MSG \x10") + QByteArray(20, 'x') << qint64(7) << false;
    }

    void sndAudioSamples()
    {
        QFETCH(QByteArray, frame);
        QFETCH(qint64, samples);
        QFETCH(bool, audio);
        QCOMPARE(SndAudio::sampleCount(frame), samples);
        QCOMPARE(SndAudio::carriesAudio(frame), audio);
        int stepIndex = 0;
        int predictor = 0;
        // Decoding has to give exactly as many samples as were predicted from the size. Frames
        // that are not SND are left out, since their count says nothing about audio.
        if (FrameRules::isSnd(frame))
            QCOMPARE(qint64(SndAudio::decode(frame, stepIndex, predictor).size()), samples);
    }

    void sndDecoding()
    {
        int stepIndex = 0;
        int predictor = 0;
        const QByteArray header = QByteArray("SND\x10", 4) + QByteArray(6, '\0');
        // The low four bits are decoded first: 0x87 gives code 7, then code 8, hence 11 and then
        // 9. Both state variables are updated in place, so a following frame continues from index
        // 7 and predictor 9.
        QCOMPARE(SndAudio::decode(header + '\x87', stepIndex, predictor), (QVector<qint16>{11, 9}));
        QCOMPARE(stepIndex, 7);
        const QByteArray plain = QByteArray("SND\x00", 4) + QByteArray(6, '\0');
        // Uncompressed samples are little-endian and signed: 00 80 is -32768 and 34 12 is 0x1234.
        // The ninth byte has no partner and is dropped.
        QCOMPARE(SndAudio::decode(plain + QByteArray("\x01\x00\xff\xff\x00\x80\x34\x12\x05", 9), stepIndex,
                                  predictor),
                 (QVector<qint16>{1, -1, -32768, 0x1234}));
        // The uncompressed frame leaves the predictor as the compressed one set it, though its own
        // last sample was 0x1234.
        QCOMPARE(predictor, 9);
    }

    void sndSequenceNumber()
    {
        // The number is the four bytes after the flag byte, lowest first: 04 03 02 81 reads as
        // 0x81020304, and the set top bit must not turn it negative. Eight bytes are enough to
        // read it; with seven there is no number.
        QCOMPARE(SndAudio::sequenceNumber(QByteArray("SND\x10\x01\x00\x00\x00\x02\x1c", 10)), quint32(1));
        QCOMPARE(SndAudio::sequenceNumber(QByteArray("SND\x10\x04\x03\x02\x81", 8)), quint32(0x81020304));
        QVERIFY(!SndAudio::sequenceNumber(QByteArray("SND\x10\x01\x00\x00", 7)));
    }

    // Up to half a slot of lost frames is filled with silence.
    void sndGaps_data()
    {
        QTest::addColumn<int>("previous"); // -1: no frame yet
        QTest::addColumn<uint>("current");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("missing");
        QTest::addColumn<qint64>("silence");
        QTest::addColumn<bool>("tooLong");
        // Missing frames are current - previous - 1, each worth 2048 samples of silence. At 12000
        // samples a second, 43 frames last 7.34 s and are filled; 44 last 7.51 s, over half of a
        // 15 s slot, so no silence is given but the loss is still reported.
        QTest::newRow("first frame") << -1 << 7u << 12000.0 << qint64(0) << qint64(0) << false;
        QTest::newRow("next frame") << 7 << 8u << 12000.0 << qint64(0) << qint64(0) << false;
        QTest::newRow("4 s lost") << 7 << 31u << 12000.0 << qint64(23) << qint64(23 * 2048) << false;
        QTest::newRow("half a slot") << 7 << 51u << 12000.0 << qint64(43) << qint64(43 * 2048) << false;
        QTest::newRow("more than half a slot") << 7 << 52u << 12000.0 << qint64(44) << qint64(0) << true;
        // The limit is a time, not a frame count: at 20250 samples a second, 72 frames last only
        // 7.28 s and are still filled.
        QTest::newRow("wide channel rate") << 7 << 80u << 20250.0 << qint64(72) << qint64(72 * 2048) << false;
        // The subtraction wraps at 32 bits: from 0xfffffffe to 0 only 0xffffffff is missing. As an
        // int the previous number is -2, which keeps it apart from the -1 that means no frame yet.
        QTest::newRow("counter wraps") << int(0xfffffffeu) << 0u << 12000.0 << qint64(1) << qint64(2048) << false;
        // A number that goes back would look like a huge step forward after wrapping. Such a step
        // is taken as a restart with nothing missing, while 0x7fffffff after 1 still counts as
        // forward.
        QTest::newRow("restart") << 500 << 1u << 12000.0 << qint64(0) << qint64(0) << false;
        QTest::newRow("repeat") << 500 << 500u << 12000.0 << qint64(0) << qint64(0) << false;
        QTest::newRow("far ahead") << 1 << 0x7fffffffu << 12000.0 << qint64(0x7ffffffd) << qint64(0) << true;
    }

    void sndGaps()
    {
        QFETCH(int, previous);
        QFETCH(uint, current);
        QFETCH(double, rate);
        QFETCH(qint64, missing);
        QFETCH(qint64, silence);
        QFETCH(bool, tooLong);
        const std::optional<quint32> before =
            previous == -1 ? std::nullopt : std::optional<quint32>(quint32(previous));
        const SndAudio::Gap gap = SndAudio::gapBefore(before, current, rate, Slot::lengthMs);
        QCOMPARE(gap.missingFrames, missing);
        QCOMPARE(gap.silenceSamples, silence);
        QCOMPARE(gap.tooLong, tooLong);
    }

    // Ten lines at once, then three a second; what is held back is counted
    // once a minute.
    void frameLogLimit()
    {
        FrameLogLimit limit;
        const qint64 start = quarterMinuteMs;
        int logged = 0;
        QStringList summaries;
        // 100 frames a second for two and a half minutes.
        for (qint64 ms = 0; ms < 150000; ms += 10) {
            // The frame is offered before the summary is asked for, as a summary can only report
            // lines already held back. Both calls get the same time.
            logged += limit.admit(start + ms) ? 1 : 0;
            const QString summary = limit.summaryDue(start + ms);
            if (!summary.isEmpty())
                summaries << summary;
        }
        // The burst gives 10 and the refill 3 for each of 150 seconds, at most 460. The lower
        // bound allows for up to one second's refill not yet used.
        QVERIFY2(logged >= 10 + 3 * 149 && logged <= 10 + 3 * 150, qPrintable(QString::number(logged)));
        // The minute runs from the first line held, shortly after the start, so summaries fall
        // just after 60 s and 120 s and a third would come only after the loop. In one minute 6000
        // frames arrive and about 180 pass, so the first count is near 5820, and only its leading
        // 58 is compared.
        QCOMPARE(summaries.size(), 2);
        QVERIFY2(summaries.first().startsWith(QStringLiteral("Receiver frames not logged in the last minute: 58")),
                 qPrintable(summaries.first()));
        // A quiet minute later the full burst passes again.
        for (int i = 0; i < 10; ++i)
            QVERIFY(limit.admit(start + 220000));
        // The 70 quiet seconds would refill far more than ten at three a second, but the allowance
        // stops at ten, so the eleventh line is held.
        QVERIFY(!limit.admit(start + 220000));
        // A clock set back neither logs more nor stops the count.
        QVERIFY(!limit.admit(start));
        // Reset drops the count of held lines, so no summary follows even much later, and restores
        // the full burst, so a line passes at a time earlier than ones already seen.
        limit.reset();
        QVERIFY(limit.summaryDue(start + 500000).isEmpty());
        QVERIFY(limit.admit(start));
    }

    // When the count of what was held back is due, for the timer that tells
    // it when no frame comes: the interval after the first line held.
    void summaryWait_data()
    {
        QTest::addColumn<qint64>("intervalMs");
        QTest::addColumn<int>("frames"); // at the start, all at once
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<qint64>("waitMs");
        // Ten frames fit the burst, so nothing is held and -1 means there is no summary to wait
        // for. The eleventh is the first held and starts the interval: 60000 - 59000 leaves 1000
        // ms. Past the due time the wait stays at 0 and does not go negative, which would read as
        // nothing held.
        QTest::newRow("nothing held") << qint64(60000) << 10 << qint64(0) << qint64(-1);
        QTest::newRow("first held") << qint64(60000) << 11 << qint64(0) << qint64(60000);
        QTest::newRow("a second before") << qint64(60000) << 30 << qint64(59000) << qint64(1000);
        QTest::newRow("overdue") << qint64(60000) << 30 << qint64(61000) << qint64(0);
        QTest::newRow("shortened interval") << qint64(200) << 11 << qint64(50) << qint64(150);
    }

    void summaryWait()
    {
        QFETCH(qint64, intervalMs);
        QFETCH(int, frames);
        QFETCH(qint64, nowMs);
        QFETCH(qint64, waitMs);
        const qint64 start = 1797588900000;
        FrameLogLimit limit(intervalMs);
        for (int i = 0; i < frames; ++i)
            limit.admit(start);
        // Asking for the wait changes nothing, but taking the summary clears the count, so these
        // two calls must stay in this order.
        QCOMPARE(limit.msUntilSummary(start + nowMs), waitMs);
        // Once told, nothing is held back.
        if (!limit.summaryDue(start + intervalMs).isEmpty())
            QCOMPARE(limit.msUntilSummary(start + intervalMs), qint64(-1));
        QCOMPARE(FrameLogLimit().msUntilSummary(start), qint64(-1));
    }

    void adpcmVectors()
    {
        int index = 0;
        int predictor = 0;
        // With index 0 the step is 7, and code 7 adds 7/8 + 7/4 + 7/2 + 7 in whole numbers, 0 + 1
        // + 3 + 7 = 11. The index then rises by 8.
        QCOMPARE(int(ImaAdpcm::decodeStep(0x87, index, predictor)), 11); // low nibble 7
        QCOMPARE(index, 8);
        // Code 8 is the sign bit with no magnitude: it subtracts 16/8 = 2, giving 9, and lowers
        // the index by one.
        QCOMPARE(int(ImaAdpcm::decodeStep(0x87 >> 4, index, predictor)), 9); // code 8: step 16
        QCOMPARE(index, 7);
        // Only the low four bits count, so 0x10 is code 0. The step at index 7 is 14, and 14/8
        // adds 1.
        QCOMPARE(int(ImaAdpcm::decodeStep(0x10, index, predictor)), 9 + 1); // high bits ignored
    }

    void adpcmSaturates_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("limit");
        QTest::newRow("large positive") << 0x7 << 32767;
        QTest::newRow("large negative") << 0xf << -32768;
    }

    void adpcmSaturates()
    {
        QFETCH(int, code);
        QFETCH(int, limit);
        int index = 0;
        int predictor = 0;
        // The index rises by 8 a step and reaches its top, 88, after 11 steps. The rest of the 200
        // show that index and predictor stay at their limits and do not run past them or wrap.
        for (int i = 0; i < 200; ++i)
            ImaAdpcm::decodeStep(code, index, predictor);
        QCOMPARE(predictor, limit);
        QCOMPARE(index, 88);
        QCOMPARE(int(ImaAdpcm::decodeStep(code, index, predictor)), limit);
        // At index 88 the step is 32767, so code 0 adds 32767/8 = 4095. From the upper limit that
        // is clamped away; from -32768 it gives -28673, so the decoder can leave the limit again.
        QCOMPARE(int(ImaAdpcm::decodeStep(0x0, index, predictor)), limit + (limit > 0 ? 0 : 4095));
    }

    void evidenceReport()
    {
        // The fields are set by position. The received total is not the sum of SND and other
        // frames, 1200011, so the report has to print each count as given and not derive one from
        // another.
        const EvidenceFacts facts{QDateTime(QDate(2026, 12, 18), QTime(11, 2, 3)),
                                  QStringLiteral("Rx.Example.org"),
                                  8073,
                                  QStringLiteral("/kiwi/0/SND"),
                                  14.074,
                                  1234567,
                                  1200000,
                                  11,
                                  1240800000,
                                  1034,
                                  QStringLiteral("/opt/torv/bin/torv-farlisten"),
                                  QStringLiteral("UNAVAILABLE")};
        const QString text = evidenceReportText(facts);
        // The text ends in exactly one newline. It is chopped off before splitting, or the list
        // would hold an empty 48th entry.
        QVERIFY(text.endsWith(QStringLiteral("\n")) && !text.endsWith(QStringLiteral("\n\n")));
        const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 47);
        const QMap<int, QString> expected = {
            {1, "TORV KIWI STAGE17C LIVE SND EVIDENCE"},
            {3, "RESULT: LIVE SND VERIFIED"},
            {5, "Captured local: 2026-12-18 11:02:03"},
            {7, "Host:"},
            {8, "Rx.Example.org"},
            {11, "8073"},
            {14, "/kiwi/0/SND"},
            {16, "Frequency MHz:"},
            {17, "14.074000"},
            {19, "RX frames:"},
            {20, "1234567"},
            {22, "SND frames:"},
            {23, "1200000"},
            {25, "Other binary frames:"},
            {26, "11"},
            {28, "RX bytes:"},
            {29, "1240800000"},
            {31, "Last frame size:"},
            {32, "1034"},
            {34, "Executable:"},
            {35, "/opt/torv/bin/torv-farlisten"},
            {37, "Executable SHA-256:"},
            {38, "UNAVAILABLE"},
            {41, "NOT USED"},
            {43, "Audio decoding:"},
            {44, "NOT STARTED IN STAGE17C"},
            {46, "Next step:"},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(lines.at(it.key() - 1), it.value());
        QList<int> emptyLines{2, 4, 6};
        for (int empty = 9; empty <= 45; empty += 3)
            emptyLines << empty;
        for (int number = 1; number <= 47; ++number)
            QCOMPARE(lines.at(number - 1).isEmpty(), emptyLines.contains(number));
    }

    void evidencePath()
    {
        const QDateTime requested(QDate(2026, 12, 18), QTime(9, 8, 7));
        // Date and time are padded with zeros, so 9:08:07 becomes 090807 and the names sort by
        // time. An empty folder gives an empty path, not a file name without a folder.
        QCOMPARE(evidenceReportPath(QStringLiteral("/tmp/ev"), requested),
                 QStringLiteral("/tmp/ev/TORV_KIWI_STAGE17C_LIVE_SND_EVIDENCE_20261218_090807.txt"));
        QVERIFY(evidenceReportPath(QString(), requested).isEmpty());
    }

    void fileDigest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program"));
        writeFile(path, "abc");
        // This is the published SHA-256 test value for the three bytes abc, in upper-case hex. A
        // file that does not exist gives the word UNAVAILABLE, a text the report can print in
        // place of a digest.
        QCOMPARE(fileDigestText(path),
                 QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
        QCOMPARE(fileDigestText(dir.filePath(QStringLiteral("none"))), QStringLiteral("UNAVAILABLE"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included here, after the class is complete.
FARLISTEN_CORE_TEST_MAIN(LinkRulesTest)
#include "tst_linkrules.moc"
