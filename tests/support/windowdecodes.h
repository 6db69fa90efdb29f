#pragma once

#include "jt9lines.h"

class MainWindow;

// The lines as the capture delivers one slot's records to the window, the
// slot named by its label ("HH:mm:ss" on the tests' day).
void showSlot(MainWindow &window, const QString &label, const QStringList &lines);

// The lines as the capture announces one finished slot to every subscriber,
// merged as it merges them; the subscribers' queued handlers have run on
// return.
void announceSlot(MainWindow &window, qint64 slotStartMs, const QStringList &lines);

// The lines as the capture delivers one slice's records to the bridge.
void handleSlice(MainWindow &window, const QString &label, const QStringList &lines);
