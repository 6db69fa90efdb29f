#pragma once

#include "bridge/remoteline.h"

#include <QList>
#include <QString>
#include <QStringList>

// The decodes of one slice's raw decoder lines that are fit to send, in line
// order. The slot time comes from the label ("HH:mm:ss" without colons);
// when that does not leave six characters, the time printed in the first
// decode line stands in for it, for that line and every later one.
QList<RemoteDecode> bridgeDecodes(const QString &label, const QStringList &lines);

// What makes a decode "the same" for a client: slot time, audio offset and
// message, without regard to case. SNR and DT differ between slices that
// heard the same signal, so they are left out.
QString sentKey(const RemoteDecode &decode);
