#pragma once

#include <QByteArray>
#include <QVector>
#include <optional>

// The audio of a receiver's SND frames.
namespace SndAudio {

// Every receiver sends 2048 samples per frame.
constexpr int samplesPerFrame = 2048;

// Samples the frame's audio decodes to: two per byte after the header when
// compressed, one per two bytes otherwise. Counted in 64 bits, so that no
// frame size can overflow it.
qint64 sampleCount(const QByteArray &sndFrame);

// An SND frame too short to hold one sample is no audio: it neither
// verifies a stream nor shows that the stream is alive.
bool carriesAudio(const QByteArray &message);

// The frame's sequence number (bytes 4 to 7, little-endian), if it has one.
std::optional<quint32> sequenceNumber(const QByteArray &sndFrame);

// The frame's samples: IMA ADPCM codes run on the decoder state, low nibble
// first; otherwise signed 16-bit samples, low byte first, a last odd byte
// left over.
QVector<qint16> decode(const QByteArray &sndFrame, int &stepIndex, int &predictor);

// What stands in for the frames lost before the one that has arrived.
struct Gap
{
    qint64 missingFrames = 0;
    // Silence of the lost frames' length, at the receiver's rate.
    qint64 silenceSamples = 0;
    // More than half a slot was lost: the slot cannot be saved.
    bool tooLong = false;
};

// The gap between the frame numbered previous and the one numbered current,
// in a stream cut into slots of slotLengthMs. A number that goes back or
// repeats (the receiver restarted its stream) is no gap.
Gap gapBefore(std::optional<quint32> previous, quint32 current, double sampleRate, qint64 slotLengthMs);

} // namespace SndAudio
