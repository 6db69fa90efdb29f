#include "kiwisim/sndproducer.h"

#include <QtEndian>
#include <cmath>

SndProducer::SndProducer(const Settings &settings, const AudioLoop &audio, qint64 startMs)
    : settings(settings), audio(&audio), startMs(startMs)
{
}

QList<QByteArray> SndProducer::framesDue(qint64 nowMs)
{
    // Counting from startMs rather than the last call keeps rounding from adding up: 1000 ms at
    // 12000 samples/s is 5.86 frames, so 5 are due.
    const double elapsedSamples = double(nowMs - startMs) * settings.sampleRate / 1000.0;
    const qint64 due = qint64(std::floor(elapsedSamples / samplesPerFrame));
    QList<QByteArray> frames;
    while (produced < due) {
        // Asked before frame(), which moves the counter on.
        const bool lostOnTheWay = isLost(produced);
        const QByteArray next = frame();
        if (lostOnTheWay)
            ++lost;
        else
            frames << next;
    }
    return frames;
}

bool SndProducer::isLost(qint64 frame) const
{
    // At 12000 samples/s, frame 0 ends 170.67 ms after startMs.
    const double endMs = double(startMs) + double((frame + 1) * samplesPerFrame) * 1000.0 / settings.sampleRate;
    return settings.lossMs > 0 && endMs >= double(settings.lossStartMs)
           && endMs < double(settings.lossStartMs + settings.lossMs);
}

QVector<qint16> SndProducer::frameSamples(qint64 frame) const
{
    // The recordings run at exactly 12000 samples per second on the UTC
    // clock; sample k of the stream is heard at startMs + k / rate.
    const qint64 firstPosition = (startMs - settings.networkDelayMs) * (AudioLoop::sampleRate / 1000);
    const double recordingPerStream = AudioLoop::sampleRate / settings.sampleRate;
    QVector<qint16> samples(samplesPerFrame);
    for (int i = 0; i < samplesPerFrame; ++i) {
        const qint64 k = frame * samplesPerFrame + i;
        samples[i] = audio->sampleAt(firstPosition + qint64(std::floor(double(k) * recordingPerStream)));
    }
    return samples;
}

QByteArray SndProducer::frame()
{
    QByteArray bytes(frameSize, '\0');
    char *data = bytes.data();
    data[0] = 'S';
    data[1] = 'N';
    data[2] = 'D';
    // The first frame also says "filter changed" and "new frequency or mode".
    data[3] = char(produced == 0 ? 0x15 : 0x10);
    qToLittleEndian<quint32>(quint32(produced + 1), data + 4);
    // Tenths of a dB above -127 dBm: -73 becomes 540.
    qToBigEndian<quint16>(quint16((settings.sMeterDbm + 127) * 10), data + 8);
    const QVector<qint16> samples = frameSamples(produced);
    for (int i = 0; i < samplesPerFrame; i += 2) {
        const int low = encoder.encode(samples[i]);
        const int high = encoder.encode(samples[i + 1]);
        // The earlier sample takes the low four bits.
        data[10 + i / 2] = char(low | (high << 4));
    }
    ++produced;
    return bytes;
}
