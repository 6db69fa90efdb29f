#include "core/decode/resampler.h"

#include <soxr.h>

#include <cmath>

StreamResampler::StreamResampler(double inputRate)
    : rate(outputRate)
{
    setInputRate(inputRate);
}

StreamResampler::~StreamResampler()
{
    release();
}

void StreamResampler::setInputRate(double inputRate)
{
    release();
    rate = inputRate;
    if (rate == outputRate)
        return;
    // 20-bit quality: flat to far beyond 3 kHz and more than 130 dB of
    // rejection for what would alias, at over a thousand times real time.
    // Dither would only add noise to samples that jt9 reads as they are.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    soxr_error_t error = nullptr;
    converter = soxr_create(rate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error) {
        soxr_delete(converter);
        converter = nullptr;
    }
}

void StreamResampler::process(const qint16 *input, int count, QVector<qint16> &out)
{
    if (!converter) {
        out.reserve(out.size() + count);
        for (int i = 0; i < count; ++i)
            out.append(input[i]);
        return;
    }
    // The filter releases its output in blocks, so a frame may give more
    // than its share; go on until it has taken the whole frame.
    size_t taken = 0;
    while (taken < size_t(count)) {
        const int room = int(std::ceil((count - taken) * outputRate / rate)) + 4096;
        const int start = out.size();
        out.resize(start + room);
        size_t used = 0;
        size_t made = 0;
        soxr_process(converter, input + taken, size_t(count) - taken, &used, out.data() + start,
                     size_t(room), &made);
        out.resize(start + int(made));
        taken += used;
        if (used == 0 && made == 0)
            break;
    }
}

void StreamResampler::reset()
{
    if (converter)
        soxr_clear(converter);
}

void StreamResampler::release()
{
    if (converter)
        soxr_delete(converter);
    converter = nullptr;
}
