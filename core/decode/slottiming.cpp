#include "core/decode/slottiming.h"

#include "core/decode/slot.h"

#include <cmath>

namespace {

// The most a boundary repeats is half a slot.
constexpr int recentCapacity = Slot::sampleCount / 2;

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'f', 2);
}

} // namespace

bool SlotTiming::takeMessage(const QMap<QString, QString> &pairs)
{
    if (!receiverRate.take(pairs))
        return false;
    // What the filter held is lost; count the stream on from where the
    // input stands, so that the samples keep their place on the clock.
    resampler.setInputRate(receiverRate.samplesPerSecond());
    convertedSamples = std::llround(streamSeconds * Slot::sampleRate);
    return true;
}

void SlotTiming::restart()
{
    resampler.reset();
    lag.reset();
    streamSeconds = 0;
    convertedSamples = 0;
    recent.clear();
    recentEnd = 0;
}

void SlotTiming::reset()
{
    receiverRate = ReceiverRate();
    resampler.setInputRate(receiverRate.samplesPerSecond());
    delay.reset();
    restart();
}

void SlotTiming::convert(qint64 arrivalMs, const qint16 *samples, int count, QVector<qint16> &out)
{
    streamSeconds += count / receiverRate.samplesPerSecond();
    lag.addFrame(arrivalMs, streamSeconds);
    const int before = out.size();
    resampler.process(samples, count, out);
    convertedSamples += out.size() - before;
}

qint64 SlotTiming::sampleAt(qint64 utcMs) const
{
    return SlotAlignment::sampleAt(audioOriginMs(), utcMs);
}

double SlotTiming::timeOfSample(qint64 index) const
{
    return SlotAlignment::timeOf(audioOriginMs(), index);
}

SlotAlignment::Boundary SlotTiming::nextBoundary(qint64 lastSlotStartMs, qint64 nextIndex,
                                                 qint64 slotLengthMs) const
{
    return SlotAlignment::nextBoundary(audioOriginMs(), lastSlotStartMs, nextIndex, slotLengthMs);
}

void SlotTiming::keep(qint16 sample)
{
    if (recent.size() < recentCapacity) {
        recent.append(sample);
        return;
    }
    recent[recentEnd] = sample;
    recentEnd = (recentEnd + 1) % recentCapacity;
}

QVector<qint16> SlotTiming::lastKept(qint64 count) const
{
    const int n = int(qMin<qint64>(count, recent.size()));
    QVector<qint16> samples;
    samples.reserve(n);
    const int size = recent.size();
    // The oldest sample sits at recentEnd once the ring is full, at 0 before.
    const int oldest = size < recentCapacity ? 0 : recentEnd;
    for (int i = size - n; i < size; ++i)
        samples.append(recent[(oldest + i) % size]);
    return samples;
}

QString realignmentText(const SlotAlignment::Boundary &boundary)
{
    const bool dropped = boundary.dropSamples > 0;
    return QStringLiteral("Slot %1 realigned to its quarter minute: %2 samples %3 (start %4 ms %5).")
        .arg(slotLabel(boundary.slotStartMs))
        .arg(dropped ? boundary.dropSamples : boundary.repeatSamples)
        .arg(dropped ? QStringLiteral("dropped") : QStringLiteral("repeated"))
        .arg(QString::number(std::abs(boundary.offsetMs), 'f', 1))
        .arg(dropped ? QStringLiteral("early") : QStringLiteral("late"));
}

QString delayChangeText(int fromMs, int toMs, int decodes, double medianDt, bool enabled)
{
    if (!enabled)
        return QStringLiteral("Receiver delay correction %1 s (was %2 s): switched off.")
            .arg(seconds(toMs), seconds(fromMs));
    return QStringLiteral("Receiver delay correction %1 s (was %2 s): median DT %3 s of %4 decodes.")
        .arg(seconds(toMs), seconds(fromMs), QString::number(medianDt, 'f', 2))
        .arg(decodes);
}

QString trueRateText(const ReceiverRate &rate)
{
    return rate.reportedExactly()
               ? QStringLiteral("%1 samples/s").arg(rate.samplesPerSecond(), 0, 'f', 3)
               : QStringLiteral("%1 samples/s (nominal)").arg(rate.samplesPerSecond(), 0, 'f', 0);
}

QString audioTimingText(const ReceiverRate &rate, const DelayCorrection &delay)
{
    const QString correction =
        seconds(delay.correctionMs()) + (delay.enabled() ? QStringLiteral(" s") : QStringLiteral(" s (off)"));
    return QStringLiteral("%1, delay correction %2").arg(trueRateText(rate), correction);
}
