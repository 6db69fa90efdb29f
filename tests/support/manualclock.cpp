#include "manualclock.h"

#include "core/base/clock.h"

ManualClock::ManualClock(qint64 startMs)
    : currentMs(startMs)
{
    Clock::setSource([this] { return currentMs; });
}

ManualClock::~ManualClock()
{
    Clock::setSource({});
}

void ManualClock::set(qint64 ms)
{
    currentMs = ms;
}

void ManualClock::advance(qint64 ms)
{
    currentMs += ms;
}

qint64 ManualClock::nowMs() const
{
    return currentMs;
}
