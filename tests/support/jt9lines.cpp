/*
 * Puts together test input as text: epoch times by way of an ISO string whose Z makes it UTC, and
 * decode lines from their single fields.
 */
#include "jt9lines.h"

#include <QDateTime>

qint64 utcMs(const QString &timeOfDay)
{
    return QDateTime::fromString(QStringLiteral("2026-12-17T") + timeOfDay + QStringLiteral("Z"),
                                 Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

QString jt9Line(const QString &snr, const QString &dt, int df, const QString &message, const QString &time)
{
    // The message goes in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3 %4 ~  %5").arg(time, snr, dt).arg(df).arg(message);
}

QString jt9Line(int snr, const QString &dt, int df, const QString &message, const QString &time)
{
    return jt9Line(QString::number(snr), dt, df, message, time);
}
