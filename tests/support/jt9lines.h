#pragma once

#include "decode/decodelines.h"

#include <QString>
#include <QStringList>

class MainWindow;

// A time of day ("HH:mm:ss", optionally with ".zzz") on 2026-12-17 UTC, the
// day the tests place their slots on, in ms since the epoch.
qint64 utcMs(const QString &timeOfDay);

// A decode line as jt9 prints it: two spaces after the "~".
QString jt9Line(const QString &snr, const QString &dt, int df, const QString &message,
                const QString &time = QStringLiteral("120000"));
QString jt9Line(int snr, const QString &dt, int df, const QString &message,
                const QString &time = QStringLiteral("120000"));

// The lines as the capture delivers one slot's records to the window, the
// slot named by its label.
void showSlot(MainWindow &window, const QString &label, const QStringList &lines);

// The lines as the capture announces one finished slot to every subscriber,
// merged as it merges them; the subscribers' queued handlers have run on
// return.
void announceSlot(MainWindow &window, qint64 slotStartMs, const QStringList &lines);

// The lines as the capture delivers one slice's records to the bridge.
void handleSlice(MainWindow &window, const QString &label, const QStringList &lines);
