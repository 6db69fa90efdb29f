#include "markedaudio.h"

#include "core/decode/slot.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double burstLevel = 8000;
constexpr int loud = 2000;
constexpr int sampleRate = 12000;
constexpr qint64 quarterMs = 15000;

qint16 burstSample(double sinceMarkMs)
{
    return qint16(std::lround(burstLevel * std::sin(2 * M_PI * MarkedReceiver::burstHz * sinceMarkMs / 1000.0)));
}

} // namespace

MarkedReceiver::MarkedReceiver(double trueRate, qint64 firstSampleUtcMs, qint64 networkDelayMs, qint64 lateAudioMs)
    : rate(trueRate)
    , originMs(firstSampleUtcMs)
    , delayMs(networkDelayMs)
    , lateMs(lateAudioMs)
{
}

QVector<qint16> MarkedReceiver::nextFrame()
{
    QVector<qint16> samples(frameSamples, 0);
    // The time of the sound a sample holds, by which the marks are placed.
    const qint64 soundOriginMs = originMs - lateMs;
    const auto utcMs = [this, soundOriginMs](qint64 sample) { return soundOriginMs + sample * 1000.0 / rate; };
    // The marks that reach into this frame: at most the one before it and one in it.
    const qint64 firstMark = qint64(std::floor((utcMs(sent) - burstMs) / quarterMs)) * quarterMs;
    for (qint64 mark = firstMark; mark <= utcMs(sent + frameSamples); mark += quarterMs) {
        const qint64 from = std::max<qint64>(sent, qint64(std::ceil((mark - soundOriginMs) * rate / 1000.0)));
        for (qint64 i = from; i < sent + frameSamples; ++i) {
            const double sinceMark = utcMs(i) - mark;
            if (sinceMark >= burstMs)
                break;
            if (sinceMark >= 0)
                samples[int(i - sent)] = burstSample(sinceMark);
        }
    }
    sent += frameSamples;
    // Mostly a few ms of jitter, now and then a stall of up to 400 ms; TCP
    // keeps the frames in order, so a stall holds up those behind it.
    noise = noise * 1664525u + 1013904223u;
    const quint32 draw = noise >> 8;
    const qint64 jitter = draw % 50 == 0 ? qint64(draw % 400) : qint64(draw % 30);
    const qint64 ready = originMs + qint64(std::ceil(sent * 1000.0 / rate));
    lastArrivalMs = std::max(lastArrivalMs, ready + delayMs + jitter);
    return samples;
}

QVector<qint16> markedRecording()
{
    QVector<qint16> samples(int(quarterMs * sampleRate / 1000), 0);
    for (int i = 0; i < MarkedReceiver::burstMs * sampleRate / 1000; ++i)
        samples[i] = burstSample(i * 1000.0 / sampleRate);
    return samples;
}

bool slotStartErrorMs(const QByteArray &slotAudio, double *errorMs)
{
    const auto *samples = reinterpret_cast<const qint16 *>(slotAudio.constData());
    const int count = slotAudio.size() / 2;
    int first = 0;
    while (first < count && std::abs(samples[first]) < loud)
        ++first;
    if (first == count)
        return false;
    // The burst ends where no loud sample follows for 2 ms (its zero
    // crossings are far shorter).
    int end = first;
    for (int i = first; i < count && i - end < sampleRate / 500; ++i)
        if (std::abs(samples[i]) >= loud)
            end = i;
    const double burstEndMs = (end + 1) * 1000.0 / sampleRate;
    double error = MarkedReceiver::burstMs - burstEndMs;
    if (error < -quarterMs / 2)
        error += quarterMs;
    *errorMs = error;
    return true;
}

CountedSlots::CountedSlots(std::function<void(const QByteArray &)> slotCut)
    : slotCut(std::move(slotCut))
{
}

void CountedSlots::take(qint64 arrivalMs, const QVector<qint16> &samples)
{
    if (firstSlotMs < 0)
        firstSlotMs = firstSlotStart(arrivalMs);
    counting = counting || arrivalMs >= firstSlotMs;
    if (!counting)
        return;
    for (const qint16 sample : samples) {
        slot.append(char(sample & 0xff));
        slot.append(char((sample >> 8) & 0xff));
        if (slot.size() == Slot::byteCount) {
            slotCut(slot);
            slot.clear();
        }
    }
}
