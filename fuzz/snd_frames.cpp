// A receiver's frames, one after the other, through the intake's rules and
// the slot capture: SND audio with its sequence gaps and MSG frames that set
// the rate. Frames are separated by the byte 0x1e.
#include "app/clock.h"
#include "decode/capture.h"
#include "fuzzinput.h"
#include "kiwi/framerules.h"
#include "kiwi/receivermessage.h"
#include "kiwi/sndaudio.h"

#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qint64 now = 1797588912000;
    Clock::setSource([&now] { return now; });
    KiwiAudioCapture capture;
    capture.captureDir = QStringLiteral("/tmp");
    capture.decodeCutSlots = false;
    QObject::connect(&capture, &KiwiAudioCapture::slotCut, [](qint64, const QByteArray &audio) {
        if (audio.size() != 360000)
            __builtin_trap();
    });
    std::optional<quint32> lastSequence;
    for (const QByteArray &frame : fuzzMessages(fuzzBytes(data, size))) {
        now += 171;
        FrameRules::asciiPreview(frame);
        if (!SndAudio::carriesAudio(frame)) {
            capture.slotTiming.takeMessage(parseReceiverMessage(frame));
            continue;
        }
        if (!capture.armed && !capture.arm())
            return 0;
        const quint32 sequence = *SndAudio::sequenceNumber(frame);
        const SndAudio::Gap gap = SndAudio::gapBefore(lastSequence, sequence,
                                                      capture.slotTiming.rate().samplesPerSecond());
        lastSequence = sequence;
        if (gap.silenceSamples > 0)
            capture.feedFrame(now, QVector<qint16>(int(gap.silenceSamples)));
        capture.feedFrame(now, SndAudio::decode(frame, capture.adpcmStepIndex, capture.adpcmPredictor));
    }
    return 0;
}
