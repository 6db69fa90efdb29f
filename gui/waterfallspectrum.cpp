#include "gui/waterfallspectrum.h"

#include <cmath>

WaterfallSpectrum::WaterfallSpectrum()
    : window(lineSamples)
{
    for (int i = 0; i < lineSamples; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / lineSamples));
    input = fftwf_alloc_real(lineSamples);
    output = fftwf_alloc_complex(lineSamples / 2 + 1);
    // Estimated, not measured: measuring takes a tenth of a second at every
    // opening of the window and gains nothing measurable at this size.
    plan = fftwf_plan_dft_r2c_1d(lineSamples, input, output, FFTW_ESTIMATE);
}

WaterfallSpectrum::~WaterfallSpectrum()
{
    fftwf_destroy_plan(plan);
    fftwf_free(output);
    fftwf_free(input);
}

void WaterfallSpectrum::take(const QVector<qint16> &samples, const LineHandler &line)
{
    for (int i = 0; i < samples.size(); ++i) {
        input[filled] = samples.at(i) * window[filled];
        if (++filled == lineSamples) {
            filled = 0;
            transform(line, i + 1 - lineSamples / 2);
        }
    }
}

void WaterfallSpectrum::transform(const LineHandler &line, int middle)
{
    fftwf_execute(plan);
    // Full scale is where a sine of amplitude 32767 lands; silence stays finite.
    constexpr float fullScale = 32767.0f * lineSamples / 4;
    for (int bin = 0; bin < binCount; ++bin) {
        const float re = output[bin][0] / fullScale;
        const float im = output[bin][1] / fullScale;
        levels[bin] = 10.0f * std::log10(re * re + im * im + 1e-14f);
    }
    line(levels, middle);
}
