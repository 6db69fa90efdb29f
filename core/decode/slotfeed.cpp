#include "core/decode/capture.h"

#include "core/decode/slot.h"

QStringList KiwiAudioCapture::feedFrame(qint64 arrivalMs, const QVector<qint16> &samples)
{
    QStringList corrections;
    QVector<qint16> converted;
    const qint64 firstIndex = slotTiming.nextIndex();
    qint64 index = firstIndex;
    slotTiming.convert(arrivalMs, samples.constData(), samples.size(), converted);
    for (const qint16 sample : converted) {
        const qint64 current = index++;
        if (!aligned) {
            if (current < slotTiming.sampleAt(slotStartMs))
                continue;
            aligned = true;
        }
        keepSample(sample);
        if (slotSamples == 0)
            corrections += alignNextSlot(index);
    }
    // Told after a boundary's corrections, so that the audio is placed on
    // the clock this frame's slots were cut by.
    Q_EMIT audioConverted(converted, firstIndex);
    return corrections;
}

void KiwiAudioCapture::keepSample(qint16 sample)
{
    slotTiming.keep(sample);
    appendSample(sample);
}

QStringList KiwiAudioCapture::alignNextSlot(qint64 nextIndex)
{
    QStringList texts;
    DelayCorrection &delay = slotTiming.delay;
    const int previousMs = delay.correctionMs();
    const int decodes = delay.decodeCount();
    const double median = delay.medianDt();
    if (delay.settleAt(slotStartMs))
        texts << delayChangeText(previousMs, delay.correctionMs(), decodes, median, delay.enabled());
    const SlotAlignment::Boundary boundary = slotTiming.nextBoundary(slotStartMs - Slot::lengthMs, nextIndex);
    slotStartMs = boundary.slotStartMs;
    if (boundary.dropSamples > 0) {
        // The samples before the start are left out as before the first slot.
        aligned = false;
    } else {
        for (const qint16 sample : slotTiming.lastKept(boundary.repeatSamples))
            keepSample(sample);
    }
    if (boundary.dropSamples > 0 || boundary.repeatSamples > 0)
        texts << realignmentText(boundary);
    return texts;
}
