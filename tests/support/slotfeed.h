#pragma once

#include "core/base/mode.h"
#include "core/decode/decodelines.h"

#include <QByteArray>
#include <QList>

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

class ManualClock;

// The first bytes of an SND frame: the tag, the flags, the sequence and the
// signal level, the last two zero.
QByteArray sndHeader(char flags);

// An uncompressed SND frame of 16-bit little-endian samples.
QByteArray sndFrame(const QVector<qint16> &samples);

// One slot decoded by the real decoder: its start and each slice's records,
// in the order the slices finished.
struct DecodedSlot
{
    qint64 slotStartMs = 0;
    QList<QList<Ft8Decode>> slices;
    // The slices merged as a channel merges them.
    QList<Ft8Decode> merged() const;
};

// Plays one whole slot of audio to a slot capture as a receiver sends it:
// 16-bit SND frames of 2048 samples, each arriving on the clock when its
// last sample was taken, silence from 3 s before the next slot start, then
// the slot from that start on; the slot cut is decoded by the real jt9 in
// its four slices. Waits up to two minutes. A slot start of 0 when the slot
// was not cut or not decoded.
DecodedSlot decodeOneSlot(ManualClock &clock, const QByteArray &audio, Mode mode = Mode::Ft8);
