#pragma once

#include "core/base/mode.h"

#include <QString>
#include <QVector>

// Slot-long 12 kHz recordings played in a loop as live audio: each slot of
// the mode's UTC grid (15 s for FT8, 7.5 s for FT4, on multiples of that
// length since the epoch) plays the next recording from its start, so the
// signals land in their slots. Without recordings the audio is silence.
class AudioLoop
{
public:
    static constexpr int sampleRate = 12000;
    // An FT8 slot, the recordings' length unless the loop is FT4's.
    static constexpr int periodSamples = 15 * sampleRate;

    explicit AudioLoop(Mode mode = Mode::Ft8);

    // Reads a 16-bit mono 12000 Hz PCM WAV file; shorter recordings are
    // padded with silence, longer ones cut at the slot's end.
    bool addWavFile(const QString &path, QString *error = nullptr);
    void addRecording(QVector<qint16> samples);

    Mode mode() const { return slotMode; }
    int slotSamples() const { return slotLength; }
    int recordings() const { return periods.size(); }

    // The sample at a position counted in 12 kHz samples since the epoch.
    qint16 sampleAt(qint64 position) const;

private:
    Mode slotMode;
    int slotLength;
    QVector<QVector<qint16>> periods;
};
