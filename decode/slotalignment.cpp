#include "decode/slotalignment.h"

#include <cmath>

namespace {
constexpr int sampleRate = 12000;
constexpr qint64 slotMs = 15000;
constexpr qint64 slotSamples = 180000;
} // namespace

qint64 SlotAlignment::sampleAt(double audioOriginMs, qint64 utcMs)
{
    return std::llround((double(utcMs) - audioOriginMs) * sampleRate / 1000.0);
}

SlotAlignment::Boundary SlotAlignment::nextBoundary(double audioOriginMs, qint64 lastSlotStartMs,
                                                    qint64 nextSampleIndex)
{
    Boundary boundary;
    boundary.slotStartMs = lastSlotStartMs + slotMs;
    qint64 early = sampleAt(audioOriginMs, boundary.slotStartMs) - nextSampleIndex;
    while (early < -slotSamples / 2) {
        boundary.slotStartMs += slotMs;
        early += slotSamples;
    }
    boundary.offsetMs = -double(early) * 1000.0 / sampleRate;
    if (early > toleranceSamples)
        boundary.dropSamples = early;
    else if (early < -toleranceSamples)
        boundary.repeatSamples = -early;
    return boundary;
}
