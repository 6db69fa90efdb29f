#include "core/decode/capture.h"
#include "core/decode/decodelines.h"
#include "core/decode/slot.h"

void KiwiAudioCapture::sliceFinished(const QPointer<KiwiAudioCapture> &capture, qint64 slotStart,
                                     const QStringList &lines)
{
    if (!capture)
        return;
    KiwiAudioCapture &self = *capture;
    auto pending = self.pendingSlots.find(slotStart);
    if (pending == self.pendingSlots.end())
        return;
    const QList<Ft8Decode> decodes = parseDecodeLines(lines);
    if (!decodes.isEmpty())
        Q_EMIT self.sliceDecoded(slotStart, decodes);
    // A subscriber connected directly may have reset the capture.
    pending = self.pendingSlots.find(slotStart);
    if (pending == self.pendingSlots.end())
        return;
    pending->decodes += decodes;
    if (++pending->reportedSlices < Slot::sliceCount)
        return;
    const QList<Ft8Decode> merged = mergeSlotDecodes(pending->decodes);
    self.slotTiming.delay.addDecodes(slotStart, decodeDts(merged));
    self.pendingSlots.erase(pending);
    self.completedSlots.insert(slotStart, merged);
    self.deliverCompletedSlots();
    Q_EMIT self.decodingChanged(self.decoding());
}

void KiwiAudioCapture::deliverCompletedSlots()
{
    while (!slotOrder.isEmpty()) {
        const qint64 first = slotOrder.first();
        const auto completed = completedSlots.find(first);
        if (completed == completedSlots.end())
            return;
        const QList<Ft8Decode> decodes = completed.value();
        completedSlots.erase(completed);
        slotOrder.removeFirst();
        if (!decodes.isEmpty())
            Q_EMIT slotDecoded(first, decodes);
    }
}
