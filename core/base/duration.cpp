#include "core/base/duration.h"

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatDuration(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 days = seconds / 86400;
    const QString clock = twoDigits(seconds % 86400 / 3600) + QLatin1Char(':')
                          + twoDigits(seconds % 3600 / 60) + QLatin1Char(':')
                          + twoDigits(seconds % 60);
    return days > 0 ? QStringLiteral("%1d %2").arg(days).arg(clock) : clock;
}

qint64 elapsedSeconds(qint64 startMs, qint64 nowMs)
{
    const qint64 difference = nowMs - startMs;
    return difference > 999 ? difference / 1000 : 0;
}
