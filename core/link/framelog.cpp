#include "core/link/framelog.h"

bool FrameLogLimit::admit(qint64 nowMs)
{
    if (!started) {
        started = true;
        lastMs = nowMs;
        allowance = burstLines * 1000;
    }
    // A clock set back gives nothing, rather than a debt.
    const qint64 elapsed = qMax<qint64>(0, nowMs - lastMs);
    lastMs = qMax(lastMs, nowMs);
    allowance = qMin<qint64>(burstLines * 1000, allowance + qMin<qint64>(elapsed, 10000) * linesPerSecond);
    if (allowance >= 1000) {
        allowance -= 1000;
        return true;
    }
    if (held++ == 0)
        heldSinceMs = nowMs;
    return false;
}

QString FrameLogLimit::summaryDue(qint64 nowMs)
{
    if (held == 0 || nowMs - heldSinceMs < summaryIntervalMs)
        return QString();
    const QString text = QStringLiteral("Receiver frames not logged in the last minute: %1.").arg(held);
    held = 0;
    return text;
}

qint64 FrameLogLimit::msUntilSummary(qint64 nowMs) const
{
    return held == 0 ? -1 : qMax<qint64>(0, heldSinceMs + summaryIntervalMs - nowMs);
}
