#pragma once

#include <QVector>
#include <QtGlobal>

struct soxr;

// Converts the receiver's audio from its true rate to exactly 12000
// samples/s, one frame at a time, keeping the filter state from frame to
// frame. Output sample n belongs to the moment n / 12000 s after the first
// input sample; a few tens of ms of output stay inside the filter until
// later input pushes them out. At exactly 12000 samples/s the samples pass
// unchanged.
class StreamResampler
{
public:
    static constexpr double outputRate = 12000.0;

    explicit StreamResampler(double inputRate = outputRate);
    ~StreamResampler();
    StreamResampler(const StreamResampler &) = delete;
    StreamResampler &operator=(const StreamResampler &) = delete;

    double inputRate() const { return rate; }

    // Starts afresh at a new rate; what the filter held is dropped.
    void setInputRate(double inputRate);

    // Appends the output for count input samples to out.
    void process(const qint16 *input, int count, QVector<qint16> &out);

    // Starts afresh at the same rate, as for a new stream.
    void reset();

private:
    void release();

    double rate;
    soxr *converter = nullptr;
};
