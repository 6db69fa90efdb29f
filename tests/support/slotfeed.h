#pragma once

#include <QByteArray>
#include <QtGlobal>

class KiwiAudioCapture;
class ManualClock;

// Arms the capture 3 s before the next quarter minute of the clock, feeds it
// one whole slot of audio from that quarter minute on, waits up to two
// minutes until every slice of it has been decoded and runs the handlers the
// capture's callbacks queued. Returns the slot start, or 0 when arming or
// decoding failed.
qint64 decodeOneSlot(KiwiAudioCapture &capture, ManualClock &clock, const QByteArray &audio);
