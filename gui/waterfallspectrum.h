#pragma once

#include "core/decode/slot.h"
#include "core/link/sndaudio.h"

#include <QVector>
#include <fftw3.h>
#include <QtGlobal>
#include <functional>

// The spectrum of the band: one line for every SND frame's worth (2048
// samples) of the 12000 samples/s audio, each the power of the 5.86 Hz bins
// from 0 to 3000 Hz in dB, through a Hann window. The transform is planned
// once, when the spectrum is made; lines carry on across calls in stream
// order.
class WaterfallSpectrum
{
public:
    static constexpr int lineSamples = SndAudio::samplesPerFrame;
    static constexpr double binHz = double(Slot::sampleRate) / lineSamples;
    // 0 Hz to 3000 Hz, both included.
    static constexpr int binCount = 3000 * lineSamples / Slot::sampleRate + 1;

    WaterfallSpectrum();
    ~WaterfallSpectrum();
    WaterfallSpectrum(const WaterfallSpectrum &) = delete;
    WaterfallSpectrum &operator=(const WaterfallSpectrum &) = delete;

    // middle: where the line's middle sample lies, counted from the first
    // of the samples given (negative when it came in an earlier call).
    using LineHandler = std::function<void(const float *levelsDb, int middle)>;

    // Calls line with binCount levels for each line the samples complete.
    void take(const QVector<qint16> &samples, const LineHandler &line);

private:
    void transform(const LineHandler &line, int middle);

    QVector<float> window;
    float *input = nullptr;
    fftwf_complex *output = nullptr;
    fftwf_plan plan = nullptr;
    int filled = 0;
    float levels[binCount];
};
