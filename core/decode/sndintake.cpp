#include "core/decode/sndintake.h"

#include "core/decode/capture.h"
#include "core/decode/slot.h"
#include "core/link/sndaudio.h"

namespace {

// The silence or the skip that stands in for the frames lost: the lost
// frames' line; empty when none were lost.
QString standInForLost(KiwiAudioCapture &capture, const SndAudio::Gap &gap, qint64 nowMs, QStringList &corrections)
{
    if (gap.missingFrames == 0)
        return QString();
    if (gap.tooLong) {
        capture.skipSlot();
        return QStringLiteral("Kiwi SND frames lost: %1, more than half a slot; the slot is skipped.")
            .arg(gap.missingFrames);
    }
    corrections += capture.feedFrame(nowMs, QVector<qint16>(int(gap.silenceSamples)));
    return QStringLiteral("Kiwi SND frames lost: %1, filled with %2 s of silence.")
        .arg(gap.missingFrames)
        .arg(double(gap.silenceSamples) / capture.slotTiming.rate().samplesPerSecond(), 0, 'f', 2);
}

} // namespace

SndAudioTaken takeSndAudio(KiwiAudioCapture &capture, std::optional<quint32> &lastSequence,
                           const QByteArray &sndFrame, qint64 nowMs)
{
    const std::optional<quint32> sequence = SndAudio::sequenceNumber(sndFrame);
    const SndAudio::Gap gap =
        SndAudio::gapBefore(lastSequence, *sequence, capture.slotTiming.rate().samplesPerSecond(),
                          Slot::lengthMs);
    lastSequence = sequence;
    SndAudioTaken taken;
    // A capture armed now starts its first slot afresh: there is no gap.
    if (capture.armed)
        taken.lostFrames = standInForLost(capture, gap, nowMs, taken.corrections);
    else if (!capture.arm(&taken.armError))
        return taken;
    taken.corrections +=
        capture.feedFrame(nowMs, SndAudio::decode(sndFrame, capture.adpcmStepIndex, capture.adpcmPredictor));
    return taken;
}
