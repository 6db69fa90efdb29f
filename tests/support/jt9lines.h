#pragma once

#include "decode/decodelines.h"

#include <QString>
#include <QStringList>

// A time of day ("HH:mm:ss", optionally with ".zzz") on 2026-12-17 UTC, the
// day the tests place their slots on, in ms since the epoch.
qint64 utcMs(const QString &timeOfDay);

// A decode line as jt9 prints it: two spaces after the "~".
QString jt9Line(const QString &snr, const QString &dt, int df, const QString &message,
                const QString &time = QStringLiteral("120000"));
QString jt9Line(int snr, const QString &dt, int df, const QString &message,
                const QString &time = QStringLiteral("120000"));
