#include "core/decode/slotalignment.h"

#include "core/decode/slot.h"

#include <cmath>

qint64 SlotAlignment::sampleAt(double audioOriginMs, qint64 utcMs)
{
    return std::llround((double(utcMs) - audioOriginMs) * Slot::sampleRate / 1000.0);
}

double SlotAlignment::timeOf(double audioOriginMs, qint64 index)
{
    return audioOriginMs + double(index) * 1000.0 / Slot::sampleRate;
}

SlotAlignment::Boundary SlotAlignment::nextBoundary(double audioOriginMs, qint64 lastSlotStartMs,
                                                    qint64 nextSampleIndex, qint64 slotLengthMs)
{
    const qint64 slotSamples = slotLengthMs * Slot::sampleRate / 1000;
    Boundary boundary;
    boundary.slotStartMs = lastSlotStartMs + slotLengthMs;
    qint64 early = sampleAt(audioOriginMs, boundary.slotStartMs) - nextSampleIndex;
    while (early < -slotSamples / 2) {
        boundary.slotStartMs += slotLengthMs;
        early += slotSamples;
    }
    boundary.offsetMs = -double(early) * 1000.0 / Slot::sampleRate;
    if (early > toleranceSamples)
        boundary.dropSamples = early;
    else if (early < -toleranceSamples)
        boundary.repeatSamples = -early;
    return boundary;
}
