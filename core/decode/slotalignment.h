#pragma once

#include <QtGlobal>

// Where slots begin in a stream of 12000 samples/s whose sample n was taken
// at audioOriginMs + n / 12 ms (UTC). Counting samples alone lets the slots
// drift away from their quarter minutes; these rules put them back.
namespace SlotAlignment {

// A slot start is corrected only when it is off by more than this.
constexpr qint64 toleranceSamples = 120; // 10 ms

// The stream index of the sample taken at utcMs (rounded to the nearest).
qint64 sampleAt(double audioOriginMs, qint64 utcMs);

// The UTC time in ms at which the sample of that index was taken.
double timeOf(double audioOriginMs, qint64 index);

// What to do at a slot boundary so that the next slot starts on its quarter
// minute. nextSampleIndex is the index of the sample that would come next.
struct Boundary
{
    qint64 slotStartMs = 0; // the next slot's start
    qint64 dropSamples = 0; // leave out this many coming samples first
    qint64 repeatSamples = 0; // or begin the slot with this many of the last ones
    double offsetMs = 0; // how far the start was off; positive = late
};

// The next slot normally starts one slot length (15 s for FT8) after the
// last one. A start more than
// 10 ms early drops the samples before it; one more than 10 ms late begins
// the slot with the samples it missed, repeated from the end of the last
// slot. When the stream has lost more than half a slot, the slot is skipped
// instead, so that no more than half a slot is ever repeated.
Boundary nextBoundary(double audioOriginMs, qint64 lastSlotStartMs, qint64 nextSampleIndex,
                      qint64 slotLengthMs = 15000);

} // namespace SlotAlignment
