#include "core/engine/activitylog.h"

#include <QDateTime>

void ActivityLog::add(qint64 nowMs, const QString &text)
{
    const QString line =
        QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text;
    kept << line;
    if (kept.size() > keptLines)
        kept.erase(kept.begin(), kept.begin() + (kept.size() - keptLines));
    Q_EMIT lineAdded(line);
}
