#include "slotfeed.h"

#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "core/decode/slot.h"
#include "core/link/framerules.h"
#include "manualclock.h"

#include <QCoreApplication>
#include <QTest>
#include <cmath>

namespace {

constexpr int receiverFrameSamples = 2048;
constexpr qint64 leadMs = 3000;

} // namespace

QByteArray sndHeader(char flags)
{
    return QByteArray("SND") + flags + QByteArray(FrameRules::sndHeaderSize - 4, '\0');
}

QByteArray sndFrame(const QVector<qint16> &samples)
{
    QByteArray frame = sndHeader(0x00);
    for (const qint16 sample : samples) {
        frame.append(char(sample & 0xff));
        frame.append(char((sample >> 8) & 0xff));
    }
    return frame;
}

qint64 decodeOneSlot(MainWindow &window, ManualClock &clock, const QByteArray &audio)
{
    const qint64 slotStart = (clock.nowMs() / Slot::lengthMs + 1) * Slot::lengthMs;
    const double firstSampleMs = double(slotStart - leadMs);
    const auto *slotSamples = reinterpret_cast<const qint16 *>(audio.constData());
    QVector<qint16> stream(int(leadMs * Slot::sampleRate / 1000), 0);
    stream += QVector<qint16>(slotSamples, slotSamples + audio.size() / 2);
    // The slot ends a little after its last sample, when the next slot's
    // samples have come.
    stream += QVector<qint16>(receiverFrameSamples, 0);

    KiwiAudioCapture &capture = *window.capture;
    for (int start = 0; start < stream.size() && capture.slotOrder.isEmpty(); start += receiverFrameSamples) {
        const QVector<qint16> frame = stream.mid(start, receiverFrameSamples);
        const double lastSampleMs = firstSampleMs + (start + frame.size()) * 1000.0 / Slot::sampleRate;
        clock.set(qint64(std::ceil(lastSampleMs)));
        window.feedCapture(sndFrame(frame));
    }
    if (capture.slotOrder != QList<qint64>{slotStart})
        return 0;
    if (!QTest::qWaitFor([&] { return capture.pendingSlots.isEmpty(); }, 120000))
        return 0;
    QCoreApplication::sendPostedEvents();
    return slotStart;
}
