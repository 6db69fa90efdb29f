#pragma once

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
    static constexpr qint64 summaryIntervalMs = 60000;

    // True when a frame's line may be logged at nowMs; otherwise the line
    // is counted as held back.
    bool admit(qint64 nowMs);

    // The summary line, once a minute has passed since the first line held
    // back; empty otherwise. It starts the count afresh.
    QString summaryDue(qint64 nowMs);

    // A new connection: the full burst again, nothing held back.
    void reset() { *this = FrameLogLimit(); }

private:
    bool started = false;
    qint64 lastMs = 0;
    // Lines that may pass, in thousandths of a line.
    qint64 allowance = 0;
    qint64 held = 0;
    qint64 heldSinceMs = 0;
};
