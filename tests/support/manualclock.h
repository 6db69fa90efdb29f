#pragma once

#include <QtGlobal>

// 2026-12-18 10:15:00 UTC, a quarter minute the tests start their clocks on.
constexpr qint64 quarterMinuteMs = 1797588900000;

// Sets the program's clock for as long as it exists, so a test steps time
// instead of waiting for it. The system clock comes back when it goes.
class ManualClock
{
public:
    explicit ManualClock(qint64 startMs);
    ~ManualClock();

    void set(qint64 ms);
    void advance(qint64 ms);
    qint64 nowMs() const;

private:
    qint64 currentMs;
};
