#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

class MainWindow;
class ManualClock;

// The first bytes of an SND frame: the tag, the flags, the sequence and the
// signal level, the last two zero.
QByteArray sndHeader(char flags);

// An uncompressed SND frame of 16-bit little-endian samples.
QByteArray sndFrame(const QVector<qint16> &samples);

// Plays one whole slot of audio to the window as a receiver sends it: 16-bit
// SND frames of 2048 samples through the window's frame intake, each
// arriving on the clock when its last sample was taken, silence from 3 s
// before the next quarter minute, then the slot from that quarter minute on.
// Waits up to two minutes until every slice of it has been decoded and runs
// the handlers the capture's signals queued. Returns the slot start, or 0
// when the slot was not cut or not decoded.
qint64 decodeOneSlot(MainWindow &window, ManualClock &clock, const QByteArray &audio);
