#pragma once

#include "core/decode/decodelines.h"

#include <QString>
#include <QStringList>

// A time of day ("HH:mm:ss", optionally with ".zzz") on 2026-12-17 UTC, the
// day the tests place their slots on, in ms since the epoch.
qint64 utcMs(const QString &timeOfDay);

// 2026-10-16 12:30:15 UTC: a slot on a day of its own, for the tests whose
// checks show the date or count the seconds since the epoch.
constexpr qint64 datedSlotMs = 1792153815000;

// A decode line as jt9 prints it: two spaces after the "~".
QString jt9Line(const QString &snr, const QString &dt, int df, const QString &message,
                const QString &time = QStringLiteral("120000"));
QString jt9Line(int snr, const QString &dt, int df, const QString &message,
                const QString &time = QStringLiteral("120000"));
