#include "core/decode/audiolag.h"

void AudioLagTracker::addFrame(qint64 arrivalMs, double streamSeconds)
{
    const double origin = double(arrivalMs) - streamSeconds * 1000.0;
    while (!candidates.empty() && candidates.back().originMs >= origin)
        candidates.pop_back();
    candidates.push_back({arrivalMs, origin});
    while (candidates.front().arrivalMs <= arrivalMs - windowMs)
        candidates.pop_front();
}

double AudioLagTracker::originMs() const
{
    return candidates.empty() ? 0.0 : candidates.front().originMs;
}

double AudioLagTracker::lagMs(qint64 nowMs, double streamSeconds) const
{
    return double(nowMs) - originMs() - streamSeconds * 1000.0;
}
