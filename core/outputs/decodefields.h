#pragma once

#include "core/outputs/remoteline.h"
#include "core/decode/decodelines.h"

#include <QList>
#include <QString>

// The decodes of one slice's records that are fit to send, in order, with
// jt9's text as it printed it. The slot time comes from the label
// ("HH:mm:ss" without colons); when that does not leave six characters, the
// time printed in the first decode stands in for it, for that decode and
// every later one.
QList<RemoteDecode> bridgeDecodes(const QString &label, const QList<Ft8Decode> &decodes);

// What makes a decode "the same" for a client: slot time and message, with
// case and spacing folded. SNR and DT differ between slices that heard the
// same signal, and so may DF by a hertz or two near a slice's edge, so they
// are left out.
QString sentKey(const RemoteDecode &decode);
