#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One FT4 transmission as ft4sim_mult makes it.
struct Ft4Signal
{
    QString message;
    // ft4sim_mult places signals on steps of 960/576 Hz: the nearest one.
    double frequencyHz = 1500;
    int snrDb = -10;
};

// The transmissions as one run of /usr/bin/ft4sim_mult writes them: 72576
// samples (6.048 s, all jt9 reads of a slot) at 12000 samples/s, the signals
// at their SNR over its own noise, each at a DT of its own random choice
// within half a second of 0, in a WAV file in the folder under the given
// name. Its path, or empty when ft4sim_mult fails.
QString ft4Recording(const QString &folder, const QList<Ft4Signal> &transmissions, const QString &name);

// A whole 7.5-second FT4 slot, 90000 16-bit little-endian samples: the audio
// of ft4Recording, ten times as loud (its noise about as loud as in
// ft8SlotAudio), then silence. Empty when ft4sim_mult fails.
QByteArray ft4SlotAudio(const QList<Ft4Signal> &transmissions);
