#include "decode/capture.h"
#include "decode/decodelines.h"
#include "decode/slot.h"

void KiwiAudioCapture::sliceFinished(const QPointer<KiwiAudioCapture> &capture, qint64 slotStart,
                                     const QStringList &lines)
{
    if (!capture)
        return;
    KiwiAudioCapture &self = *capture;
    auto pending = self.pendingSlots.find(slotStart);
    if (pending == self.pendingSlots.end())
        return;
    if (self.onSliceDecoded && !lines.isEmpty())
        self.onSliceDecoded(slotLabel(slotStart), lines);
    // The callback may have reset the capture.
    pending = self.pendingSlots.find(slotStart);
    if (pending == self.pendingSlots.end())
        return;
    pending->lines += lines;
    if (++pending->reportedSlices < Slot::sliceCount)
        return;
    const QStringList merged = parseDecodeLines(pending->lines);
    self.slotTiming.delay.addDecodes(slotStart, decodeDts(merged));
    self.pendingSlots.erase(pending);
    self.completedSlots.insert(slotStart, merged);
    self.deliverCompletedSlots();
    if (self.onDecodingChanged)
        self.onDecodingChanged();
}

void KiwiAudioCapture::deliverCompletedSlots()
{
    while (!slotOrder.isEmpty()) {
        const qint64 first = slotOrder.first();
        const auto completed = completedSlots.find(first);
        if (completed == completedSlots.end())
            return;
        const QStringList lines = completed.value();
        completedSlots.erase(completed);
        slotOrder.removeFirst();
        if (onSlotDecoded && !lines.isEmpty())
            onSlotDecoded(slotLabel(first), lines);
    }
}
