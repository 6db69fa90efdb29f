#include "slotfeed.h"

#include "decode/capture.h"
#include "manualclock.h"

#include <QCoreApplication>
#include <QTest>

qint64 decodeOneSlot(KiwiAudioCapture &capture, ManualClock &clock, const QByteArray &audio)
{
    const qint64 slotStart = (clock.nowMs() / 15000 + 1) * 15000;
    clock.set(slotStart - 3000);
    if (!capture.arm())
        return 0;
    clock.set(slotStart);
    capture.checkAlignment();
    const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
    for (int i = 0; i < audio.size() / 2; ++i)
        capture.appendSample(samples[i]);
    if (!QTest::qWaitFor([&] { return capture.pendingSlots.isEmpty(); }, 120000))
        return 0;
    QCoreApplication::sendPostedEvents();
    return slotStart;
}
