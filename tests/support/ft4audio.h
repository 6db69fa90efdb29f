#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One FT4 transmission as ft4sim_mult makes it.
struct Ft4Signal
{
    QString message;
    // ft4sim_mult places signals on steps of 5/3 Hz: the nearest is taken.
    double frequencyHz = 1500;
    // From -17 dB up: ft4sim_mult takes a weaker one as -17.
    int snrDb = -10;
};

// One FT4 slot as /usr/bin/ft4sim_mult writes it: the signals at their SNR
// over its own noise, each at a DT it picks at random between -0.5 and
// 0.5 s, in 72576 16-bit little-endian samples at 12000 samples/s (the
// 6.048 s of a 7.5 s slot that jt9 reads). Empty when ft4sim_mult fails.
QByteArray ft4SlotAudio(const QList<Ft4Signal> &transmissions);
