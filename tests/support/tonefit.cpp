/*
 * Makes test tones, passes them through a converter in chunks and measures the resulting tone by
 * least squares.
 */
#include "tonefit.h"

#include <cmath>

QVector<qint16> toneSamples(double frequency, double rate, double seconds, double amplitude)
{
    QVector<qint16> samples(int(rate * seconds));
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
    return samples;
}

QVector<qint16> convertInFrames(const Converter &converter, const QVector<qint16> &input, int frame)
{
    QVector<qint16> out;
    // The last frame may be shorter: 5000 samples go in as 2048, 2048 and 904.
    for (int i = 0; i < input.size(); i += frame)
        converter(input.constData() + i, std::min(frame, int(input.size()) - i), out);
    return out;
}

ToneFit fitTone(const QVector<qint16> &out, double frequency)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0, yy = 0;
    int count = 0;
    // Needs more than 12000 samples, or the sums stay zero and are divided by.
    for (int n = 12000; n < out.size(); ++n, ++count) {
        const double phase = 2 * M_PI * frequency * n / 12000.0;
        const double s = std::sin(phase), c = std::cos(phase), y = out[n];
        ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c, yy += y * y;
    }
    const double det = ss * cc - sc * sc;
    // Solves the normal equations for y = a sin + b cos.
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    // A late sine has a negative phase, hence the sign; the delay is known only within half a
    // period, ±0.5 ms at 1000 Hz.
    const double delay = -std::atan2(b, a) / (2 * M_PI * frequency);
    return {std::hypot(a, b), delay * 1000, std::sqrt(yy / count)};
}
