#pragma once

#include <QString>
#include <QVector>

// 15-second 12 kHz recordings played in a loop as live audio: each UTC
// quarter minute plays the next recording from its start, so FT8 signals
// land in their slots. Without recordings the audio is silence.
class AudioLoop
{
public:
    static constexpr int sampleRate = 12000;
    static constexpr int periodSamples = 15 * sampleRate;

    // Reads a 16-bit mono 12000 Hz PCM WAV file; shorter recordings are
    // padded with silence, longer ones cut at 15 s.
    bool addWavFile(const QString &path, QString *error = nullptr);
    void addRecording(QVector<qint16> samples);

    int recordings() const { return periods.size(); }

    // The sample at a position counted in 12 kHz samples since the epoch.
    qint16 sampleAt(qint64 position) const;

private:
    QVector<QVector<qint16>> periods;
};
