#pragma once

#include "core/base/timings.h"

#include <QString>
#include <QtGlobal>

// Keeps a receiver that floods the link with frames from flooding the
// activity log: the first lines pass, then a few per second, and the lines
// held back are told as one count per minute.
class FrameLogLimit
{
public:
    static constexpr int burstLines = 10;
    static constexpr int linesPerSecond = 3;

    // What is held back is told summaryIntervalMs after the first of it.
    explicit FrameLogLimit(qint64 summaryIntervalMs = Timings().link.frameLogSummaryMs)
        : summaryIntervalMs(summaryIntervalMs)
    {
    }

    // True when a frame's line may be logged at nowMs; otherwise the line
    // is counted as held back.
    bool admit(qint64 nowMs);

    // The summary line, once the interval has passed since the first line
    // held back; empty otherwise. It starts the count afresh.
    QString summaryDue(qint64 nowMs);

    // How long from nowMs until the summary is due; -1 while nothing is
    // held back.
    qint64 msUntilSummary(qint64 nowMs) const;

    // A new connection: the full burst again, nothing held back.
    void reset(qint64 summaryIntervalMs = Timings().link.frameLogSummaryMs)
    {
        *this = FrameLogLimit(summaryIntervalMs);
    }

private:
    qint64 summaryIntervalMs;
    bool started = false;
    qint64 lastMs = 0;
    // Lines that may pass, in thousandths of a line.
    qint64 allowance = 0;
    qint64 held = 0;
    qint64 heldSinceMs = 0;
};
