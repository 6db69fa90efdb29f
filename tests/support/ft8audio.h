#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

// One FT8 transmission as ft8sim makes it.
struct Ft8Signal
{
    QString message;
    double frequencyHz = 1500;
    double dtSeconds = 0;
    double snrDb = -10;
};

// One transmission as /usr/bin/ft8sim writes it, with its own noise at the
// signal's SNR (99 dB and above: none): a 15-second 12000 samples/s WAV file
// in the folder under the given name. Its path, or empty when ft8sim fails.
QString ft8Recording(const QString &folder, const Ft8Signal &signal, const QString &name);

// A whole 15-second slot, 180000 16-bit little-endian samples: the signals,
// each made by /usr/bin/ft8sim without noise, mixed at their SNR (in the
// usual 2500 Hz bandwidth) over one band of white noise. Empty when ft8sim
// fails.
QByteArray ft8SlotAudio(const QList<Ft8Signal> &transmissions, quint32 noiseSeed = 1);

// count different messages spread evenly over 250 to 2900 Hz, as on a busy
// band; from 27 signals on, each 100 Hz slice overlap holds at least one.
QList<Ft8Signal> busyBand(int count);

// The messages sent, sorted.
QStringList sortedMessages(const QList<Ft8Signal> &transmissions);
