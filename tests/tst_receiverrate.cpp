#include "core/decode/audiolag.h"
#include "core/link/receivermessage.h"
#include "core/decode/resampler.h"
#include "support/testenv.h"
#include "support/tonefit.h"

#include <cmath>

namespace {

constexpr int frameSamples = 2048;

QVector<qint16> tone(double frequency, double rate, double seconds)
{
    return toneSamples(frequency, rate, seconds);
}

// One resampler serves the whole input, so its state carries over from frame to frame as in a live
// stream. Creating one per frame would break the joins.
QVector<qint16> resampleInFrames(const QVector<qint16> &input, double rate, int frame = frameSamples)
{
    StreamResampler resampler(rate);
    return convertInFrames([&resampler](const qint16 *samples, int count,
                                        QVector<qint16> &out) { resampler.process(samples, count, out); },
                           input, frame);
}

} // namespace

class ReceiverRateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesMessagePairs()
    {
        const auto pairs = parseReceiverMessage(
            QByteArrayLiteral("MSG kiwi_kick=1,You%20were%20kicked%21 cfg_loaded sample_rate=11999.028000"));
        QCOMPARE(pairs.value(QStringLiteral("kiwi_kick")), QStringLiteral("1,You were kicked!"));
        QVERIFY(pairs.contains(QStringLiteral("cfg_loaded")));
        QCOMPARE(pairs.value(QStringLiteral("cfg_loaded")), QString());
        QCOMPARE(pairs.value(QStringLiteral("sample_rate")), QStringLiteral("11999.028000"));
        QVERIFY(parseReceiverMessage(QByteArrayLiteral("SND\x10")).isEmpty());
        QVERIFY(parseReceiverMessage(QByteArrayLiteral("MSGsample_rate=1")).isEmpty());
        QCOMPARE(parseReceiverMessage(QByteArray("MSG audio_rate=12000\0", 21)).value(QStringLiteral("audio_rate")),
                 QStringLiteral("12000"));
        // A value can never forge a line or reach a terminal as a sequence.
        const auto forged = parseReceiverMessage(
            QByteArrayLiteral("MSG reason_disabled=down%0AREAL%20KIWI%1B[2J na\x1bme=x"));
        QCOMPARE(forged.value(QStringLiteral("reason_disabled")), QStringLiteral("down\\u000AREAL KIWI\\u001B[2J"));
        QCOMPARE(forged.value(QStringLiteral("na\\u001Bme")), QStringLiteral("x"));
    }

    // The rate starts at 12000. A valid sample_rate wins over audio_rate in either order, and
    // audio_rate counts until one arrives. Text, zero, nan, negative and absurdly large values are
    // ignored. In the encoded row %31%32 decodes to "12", giving 12001.188.
    void trueRate_data()
    {
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<double>("rate");

        QTest::newRow("none") << QList<QByteArray>{QByteArrayLiteral("MSG cfg_loaded")} << 12000.0;
        QTest::newRow("sample rate") << QList<QByteArray>{QByteArrayLiteral("MSG sample_rate=11999.028000")}
                                     << 11999.028;
        QTest::newRow("audio rate later ignored")
            << QList<QByteArray>{QByteArrayLiteral("MSG sample_rate=20251.094000"),
                                 QByteArrayLiteral("MSG audio_init=0 audio_rate=20250")}
            << 20251.094;
        QTest::newRow("audio rate until sample rate")
            << QList<QByteArray>{QByteArrayLiteral("MSG audio_rate=20250")} << 20250.0;
        QTest::newRow("sample rate replaces audio rate")
            << QList<QByteArray>{QByteArrayLiteral("MSG audio_rate=12000"),
                                 QByteArrayLiteral("MSG sample_rate=12001.188000")}
            << 12001.188;
        QTest::newRow("url-encoded") << QList<QByteArray>{QByteArrayLiteral("MSG sample_rate=%31%32001.188")}
                                     << 12001.188;
        QTest::newRow("damaged values ignored")
            << QList<QByteArray>{QByteArrayLiteral("MSG sample_rate=fast"), QByteArrayLiteral("MSG sample_rate=0"),
                                 QByteArrayLiteral("MSG sample_rate=nan"), QByteArrayLiteral("MSG sample_rate=1e9"),
                                 QByteArrayLiteral("MSG audio_rate=-5")}
            << 12000.0;
        QTest::newRow("damaged sample rate leaves audio rate usable")
            << QList<QByteArray>{QByteArrayLiteral("MSG sample_rate=x"), QByteArrayLiteral("MSG audio_rate=20250")}
            << 20250.0;
    }

    void trueRate()
    {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(double, rate);
        ReceiverRate receiverRate;
        for (const QByteArray &message : messages)
            receiverRate.take(parseReceiverMessage(message));
        QCOMPARE(receiverRate.samplesPerSecond(), rate);
    }

    // take returns true when the effective rate changes. The same number with more zeros is no
    // change, nor is an audio_rate that a known sample_rate overrules, so a caller can restart its
    // resampler on true alone.
    void reportsChange()
    {
        ReceiverRate rate;
        QVERIFY(rate.take(parseReceiverMessage(QByteArrayLiteral("MSG sample_rate=11999.028"))));
        QVERIFY(!rate.take(parseReceiverMessage(QByteArrayLiteral("MSG sample_rate=11999.028000"))));
        QVERIFY(!rate.take(parseReceiverMessage(QByteArrayLiteral("MSG audio_rate=12000"))));
    }

    // At 12000 the samples must come out bit for bit, with no filter delay and none held back.
    void passesNominalRateUnchanged()
    {
        const QVector<qint16> input = tone(1000, 12000, 1);
        QCOMPARE(resampleInFrames(input, 12000), input);
    }

    // Three rates times three frequencies give nine rows, with the rate and tone in the row name.
    void keepsTimeAndLevel_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("frequency");
        for (double rate : {11999.028, 12001.188, 20251.094})
            for (double frequency : {200.0, 1500.0, 3000.0})
                QTest::addRow("%.3f at %.0f Hz", rate, frequency) << rate << frequency;
    }

    // Flat to 3 kHz, and output sample n is the moment n / 12000 s: the
    // slot starts depend on that.
    void keepsTimeAndLevel()
    {
        QFETCH(double, rate);
        QFETCH(double, frequency);
        const ToneFit fit = fitTone(resampleInFrames(tone(frequency, rate, 20), rate), frequency);
        // 0.01 dB around 10000 allows amplitudes from about 9988.5 to 10011.5.
        QVERIFY2(std::abs(20 * std::log10(fit.amplitude / 10000)) < 0.01, qPrintable(QString::number(fit.amplitude)));
        // 0.01 ms is 0.12 of an output sample, so a delay of even one sample fails.
        QVERIFY2(std::abs(fit.delayMs) < 0.01, qPrintable(QString::number(fit.delayMs)));
    }

    // Output at 12000 can carry tones up to 6000 Hz. Those above must be filtered out before the
    // rate is lowered, or they return mirrored: 6500 as 5500 and 9900 as 2100.
    void rejectsWhatWouldAlias()
    {
        // From a 20.25 kHz receiver, 9 kHz would fold to 3 kHz.
        for (double frequency : {6500.0, 9000.0, 9900.0}) {
            const QVector<qint16> out = resampleInFrames(tone(frequency, 20251.094, 5), 20251.094);
            const double rms = fitTone(out, 1000).rms;
            // A full tone has an rms of about 7071, so 80 dB below it leaves less than 0.71, under
            // one sample step. The 1000 Hz passed to the fit is not in the input; just the rms is
            // used.
            QVERIFY2(20 * std::log10(rms / (10000 / std::sqrt(2.0))) < -80, qPrintable(QString::number(rms)));
        }
    }

    void keepsStateAcrossFrames()
    {
        const QVector<qint16> input = tone(1234, 11999.028, 10);
        const QVector<qint16> whole = resampleInFrames(input, 11999.028, int(input.size()));
        const QVector<qint16> framed = resampleInFrames(input, 11999.028);
        // The two runs may end at slightly different lengths, so the shared start is compared. Ten
        // seconds give about 120000 samples, and the lower bound keeps a nearly empty result from
        // passing.
        const int common = std::min(whole.size(), framed.size());
        QVERIFY(common > 118000);
        QCOMPARE(framed.mid(0, common), whole.mid(0, common));
    }

    void countsExactly_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("current firmware") << 11999.028;
        QTest::newRow("older firmware") << 12001.188;
        QTest::newRow("wide") << 20251.094;
    }

    // An hour gives 43 200 000 samples; only what the filter holds is missing.
    void countsExactly()
    {
        QFETCH(double, rate);
        StreamResampler resampler(rate);
        const QVector<qint16> frame(frameSamples, 100);
        QVector<qint16> out;
        qint64 produced = 0;
        // For 11999.028 this is 21092 whole frames, or 43196416 input samples, which should give
        // about 43199915 at the output.
        const qint64 frames = qint64(rate * 3600 / frameSamples);
        for (qint64 i = 0; i < frames; ++i) {
            out.clear();
            resampler.process(frame.constData(), frameSamples, out);
            produced += out.size();
        }
        const double expected = frames * frameSamples * 12000.0 / rate;
        // The tolerance is 1200 samples, a tenth of a second, for audio still in the filter.
        // Treating 11999.028 as 12000 would lose about 3500 samples in the hour and fail.
        QVERIFY2(produced <= expected + 1 && produced > expected - 1200, qPrintable(QString::number(expected - produced)));
    }

    // Two seconds give at most 24000 samples, less what the filter holds. Setting a new rate must
    // drop that held audio: the next 100 samples at 12000 come out unchanged, with nothing old in
    // front.
    void restartsAtNewRate()
    {
        StreamResampler resampler;
        resampler.setInputRate(20251.094);
        QCOMPARE(resampler.inputRate(), 20251.094);
        const QVector<qint16> input = tone(1000, 20251.094, 2);
        QVector<qint16> out;
        resampler.process(input.constData(), input.size(), out);
        QVERIFY(out.size() > 22800 && out.size() <= 24000);
        resampler.setInputRate(12000);
        out.clear();
        resampler.process(input.constData(), 100, out);
        QCOMPARE(out, input.mid(0, 100));
    }

    // The origin is the arrival time minus the audio received so far, and the smallest value wins
    // because delay can only make a frame later.
    void tracksEarliestArrival()
    {
        AudioLagTracker tracker;
        QVERIFY(!tracker.known());
        // Frames of 0.1 s taken from t = 1000 ms on, arriving 300 ms late
        // with up to 200 ms of extra jitter, except one quick frame.
        const qint64 origin = 1000;
        for (int i = 1; i <= 300; ++i) {
            // Frame 150 arrives at 16300 ms with 15.0 s of audio, giving 1300. The others are 50
            // to 199 ms later. All 300 frames span 30 s, so the quick one is not yet forgotten.
            const qint64 jitter = i == 150 ? 0 : 50 + (i * 37) % 150;
            tracker.addFrame(origin + i * 100 + 300 + jitter, i * 0.1);
        }
        QVERIFY(tracker.known());
        QCOMPARE(tracker.originMs(), origin + 300.0);
        // At 31500 ms with 30.0 s received, the stream points to 1500, which is 200 ms behind the
        // origin of 1300.
        QCOMPARE(tracker.lagMs(origin + 300 * 100 + 500, 30.0), 200.0);
    }

    // The smallest origin counts until its frame is exactly 60000 ms old, measured from the newest
    // arrival. Without that limit one early frame would hold the origin for good, even after the
    // delay had grown.
    void forgetsAfterAMinute()
    {
        AudioLagTracker tracker;
        tracker.addFrame(10000, 1.0); // origin 9000
        tracker.addFrame(69999, 50.0); // 19999; the first is 59 999 ms old
        QCOMPARE(tracker.originMs(), 9000.0);
        tracker.addFrame(70000, 50.0); // 20000; the first is now a minute old
        QCOMPARE(tracker.originMs(), 19999.0);
        tracker.addFrame(130000, 100.0); // 30000; both of the others have gone
        QCOMPARE(tracker.originMs(), 30000.0);
        tracker.reset();
        QVERIFY(!tracker.known());
        // Zero is also what an empty tracker returns, so known() has to be asked before the origin
        // is used.
        QCOMPARE(tracker.originMs(), 0.0);
    }
};

FARLISTEN_CORE_TEST_MAIN(ReceiverRateTest)
#include "tst_receiverrate.moc"
