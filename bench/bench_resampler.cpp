// The converter from a receiver's true rate to 12000 samples/s, measured as
// it is used: frames of 2048 samples in, state kept between them. For each
// true rate: the spread of the gain from 100 to 3000 Hz, the worst level of
// what a tone above 6 kHz leaves below 6 kHz (the wide receiver's aliases),
// how many times faster than real time it runs, and how many output samples
// an hour leaves inside the filter. With libsamplerate installed, its sinc
// converters are measured beside it. Samples are 16-bit in and out, as in
// the program, so aliasing shows no lower than their rounding (about
// -96 dB). Figures, not a test: run it by hand.

#include "core/decode/resampler.h"
#include "support/tonefit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cmath>
#include <memory>

#ifdef HAVE_SAMPLERATE
#include <samplerate.h>
#endif

namespace {

constexpr double amplitude = 10000;

using MakeConverter = std::function<Converter(double rate)>;

struct Candidate
{
    QString name;
    MakeConverter make;
};

Converter soxrConverter(double rate)
{
    auto resampler = std::make_shared<StreamResampler>(rate);
    return [resampler](const qint16 *input, int count, QVector<qint16> &out) {
        resampler->process(input, count, out);
    };
}

#ifdef HAVE_SAMPLERATE
MakeConverter samplerateConverter(int type)
{
    return [type](double rate) -> Converter {
        int error = 0;
        std::shared_ptr<SRC_STATE> state(src_new(type, 1, &error), src_delete);
        const double ratio = 12000.0 / rate;
        return [state, ratio](const qint16 *input, int count, QVector<qint16> &out) {
            std::vector<float> in(count), converted(size_t(count * ratio) + 64);
            src_short_to_float_array(input, in.data(), count);
            long taken = 0;
            while (taken < count) {
                SRC_DATA data{};
                data.data_in = in.data() + taken;
                data.input_frames = count - taken;
                data.data_out = converted.data();
                data.output_frames = long(converted.size());
                data.src_ratio = ratio;
                src_process(state.get(), &data);
                taken += data.input_frames_used;
                const int start = out.size();
                out.resize(start + int(data.output_frames_gen));
                src_float_to_short_array(converted.data(), out.data() + start, int(data.output_frames_gen));
                if (data.input_frames_used == 0 && data.output_frames_gen == 0)
                    break;
            }
        };
    };
}
#endif

double decibels(double level)
{
    return 20 * std::log10(std::max(level, 1e-9) / amplitude);
}

void measure(QTextStream &out, const Candidate &candidate, double rate)
{
    double lowest = 1e9, highest = -1e9;
    for (double frequency = 100; frequency <= 3000; frequency += 100) {
        const ToneFit fit = fitTone(convertInFrames(candidate.make(rate), toneSamples(frequency, rate, 6)), frequency);
        lowest = std::min(lowest, decibels(fit.amplitude));
        highest = std::max(highest, decibels(fit.amplitude));
    }
    QString alias = QStringLiteral("--");
    if (rate > 13000) {
        double worst = -1e9;
        for (double frequency = 6100; frequency < rate / 2 - 50; frequency += 100) {
            const ToneFit fit =
                fitTone(convertInFrames(candidate.make(rate), toneSamples(frequency, rate, 4)), 1000);
            worst = std::max(worst, decibels(fit.rms * std::sqrt(2.0)));
        }
        alias = QString::number(worst, 'f', 1);
    }
    const Converter converter = candidate.make(rate);
    const QVector<qint16> noise = [] {
        QVector<qint16> samples(2048);
        quint32 seed = 1;
        for (qint16 &sample : samples)
            sample = qint16(int((seed = seed * 1664525u + 1013904223u) >> 20) - 2048);
        return samples;
    }();
    const qint64 frames = qint64(rate * 3600 / 2048);
    QVector<qint16> produced;
    qint64 count = 0;
    QElapsedTimer timer;
    timer.start();
    for (qint64 i = 0; i < frames; ++i) {
        produced.clear();
        converter(noise.constData(), noise.size(), produced);
        count += produced.size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
               .arg(rate, 10, 'f', 3)
               .arg(candidate.name, -18)
               .arg(highest - lowest, 11, 'f', 4)
               .arg(alias, 9)
               .arg(3600 / seconds, 10, 'f', 0)
               .arg(frames * 2048 * 12000.0 / rate - count, 8, 'f', 0);
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<Candidate> candidates{{QStringLiteral("libsoxr HQ (ours)"), soxrConverter}};
#ifdef HAVE_SAMPLERATE
    candidates << Candidate{QStringLiteral("libsamplerate best"), samplerateConverter(SRC_SINC_BEST_QUALITY)}
               << Candidate{QStringLiteral("libsamplerate med"), samplerateConverter(SRC_SINC_MEDIUM_QUALITY)}
               << Candidate{QStringLiteral("libsamplerate fast"), samplerateConverter(SRC_SINC_FASTEST)};
#endif
    QTextStream out(stdout);
    out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
               .arg(QStringLiteral("true rate"), 10)
               .arg(QStringLiteral("converter"), -18)
               .arg(QStringLiteral("flat dB"), 11)
               .arg(QStringLiteral("alias dB"), 9)
               .arg(QStringLiteral("x realtime"), 10)
               .arg(QStringLiteral("held"), 8);
    for (const double rate : {11999.028, 12001.188, 20251.094})
        for (const Candidate &candidate : candidates)
            measure(out, candidate, rate);
    return 0;
}
