// A receiver's frames, one after the other, as the intake takes them: SND
// audio through the intake's own function, with its sequence gaps filled or
// its slots skipped, and the other frames as messages that set the rate.
// Frames are separated by the byte 0x1e.
#include "core/base/clock.h"
#include "core/decode/capture.h"
#include "fuzzinput.h"
#include "core/link/framerules.h"
#include "core/link/receivermessage.h"
#include "core/link/sndaudio.h"
#include "core/decode/sndintake.h"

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
        if (!takeSndAudio(capture, lastSequence, frame, now).armError.isEmpty())
            return 0;
    }
    return 0;
}
