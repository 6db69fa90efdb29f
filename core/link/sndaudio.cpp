#include "core/link/sndaudio.h"

#include "core/link/adpcmstep.h"
#include "core/link/framerules.h"

#include <QtEndian>

namespace SndAudio {

qint64 sampleCount(const QByteArray &sndFrame)
{
    const qint64 audioBytes = qMax<qint64>(0, qint64(sndFrame.size()) - FrameRules::sndHeaderSize);
    return FrameRules::isCompressed(sndFrame) ? 2 * audioBytes : audioBytes / 2;
}

bool carriesAudio(const QByteArray &message)
{
    return FrameRules::isSnd(message) && sampleCount(message) > 0;
}

std::optional<quint32> sequenceNumber(const QByteArray &sndFrame)
{
    if (sndFrame.size() < 8)
        return std::nullopt;
    return qFromLittleEndian<quint32>(sndFrame.constData() + 4);
}

QVector<qint16> decode(const QByteArray &sndFrame, int &stepIndex, int &predictor)
{
    const auto *audio = reinterpret_cast<const uchar *>(sndFrame.constData()) + FrameRules::sndHeaderSize;
    const qint64 count = sampleCount(sndFrame);
    QVector<qint16> samples;
    if (sndFrame.size() > FrameRules::largestMessageSize)
        return samples;
    samples.reserve(int(count));
    if (!FrameRules::isCompressed(sndFrame)) {
        for (qint64 i = 0; i < count; ++i)
            samples.append(qint16(audio[2 * i] | (audio[2 * i + 1] << 8)));
        return samples;
    }
    for (qint64 i = 0; i < count / 2; ++i) {
        samples.append(ImaAdpcm::decodeStep(audio[i], stepIndex, predictor));
        samples.append(ImaAdpcm::decodeStep(audio[i] >> 4, stepIndex, predictor));
    }
    return samples;
}

Gap gapBefore(std::optional<quint32> previous, quint32 current, double sampleRate, qint64 slotLengthMs)
{
    Gap gap;
    if (!previous)
        return gap;
    const quint32 step = current - *previous;
    // Half the number range behind is a step back, not a huge jump ahead.
    if (step == 0 || step > 0x7fffffffu)
        return gap;
    gap.missingFrames = step - 1;
    const qint64 samples = gap.missingFrames * samplesPerFrame;
    if (samples > sampleRate * slotLengthMs / 2000.0)
        gap.tooLong = gap.missingFrames > 0;
    else
        gap.silenceSamples = samples;
    return gap;
}

} // namespace SndAudio
