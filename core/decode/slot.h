#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// The fixed shape of an FT8 slot as the capture cuts it.
namespace Slot {
constexpr int sampleRate = 12000;
constexpr qint64 lengthMs = 15000;
constexpr int sampleCount = 180000;
constexpr int byteCount = 2 * sampleCount;
// The first slot starts at least this long after arming, so that the stream
// has settled before samples are kept.
constexpr qint64 firstSlotLeadMs = 2500;
constexpr int sliceCount = 4;
} // namespace Slot

// The start of the slot a time lies in: the multiple of the slot length
// (for FT8 the quarter minute) at or before it.
qint64 slotStartOf(qint64 timeMs, qint64 slotLengthMs = Slot::lengthMs);

// The start of the first slot for a capture armed at nowMs: the next slot
// start at least the lead ahead (a time exactly on a boundary skips it).
qint64 firstSlotStart(qint64 nowMs, qint64 slotLengthMs = Slot::lengthMs);

// The slot start as UTC time of day, "HH:mm:ss".
QString slotLabel(qint64 slotStartMs);

// One decode slice's audio range in Hz; neighbours overlap by 100 Hz so a
// signal on a slice edge is decoded whole by one of them.
struct SliceRange
{
    int low;
    int high;
};
SliceRange sliceRange(int slice);

// "WORKER_yyyyMMdd_HHmmss_S<slice+1>_<low>_<high>": one folder per slice and slot.
QString workFolderName(qint64 slotStartMs, int slice);

// The 44-byte header of a 12000 samples/s, 16-bit mono PCM WAV file.
QByteArray wavHeader(quint32 audioBytes);

// The stored "decoder/depth": 1, 2 or 3; anything else is 2.
int decodeDepthFromSetting(const QVariant &stored);
