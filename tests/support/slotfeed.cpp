#include "slotfeed.h"

#include "core/decode/decoderpool.h"
#include "core/decode/slotcapture.h"
#include "core/decode/slot.h"
#include "core/link/framerules.h"
#include "manualclock.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

constexpr int receiverFrameSamples = 2048;
constexpr qint64 leadMs = 3000;

} // namespace

QByteArray sndHeader(char flags)
{
    // Three letters and the flags byte make up the 4 bytes taken off the zero padding.
    return QByteArray("SND") + flags + QByteArray(FrameRules::sndHeaderSize - 4, '\0');
}

QByteArray sndFrame(const QVector<qint16> &samples)
{
    QByteArray frame = sndHeader(0x00);
    for (const qint16 sample : samples) {
        // Low byte first: -2 is fffe in hex and goes out as fe, ff.
        frame.append(char(sample & 0xff));
        frame.append(char((sample >> 8) & 0xff));
    }
    return frame;
}

QList<Ft8Decode> DecodedSlot::merged() const
{
    QList<Ft8Decode> all;
    for (const QList<Ft8Decode> &slice : slices)
        all += slice;
    return mergeSlotDecodes(all);
}

DecodedSlot decodeOneSlot(ManualClock &clock, const QByteArray &audio, Mode mode)
{
    const qint64 lengthMs = Modes::slotLengthMs(mode);
    const qint64 slotStart = (clock.nowMs() / lengthMs + 1) * lengthMs;
    const double firstSampleMs = double(slotStart - leadMs);
    const auto *slotSamples = reinterpret_cast<const qint16 *>(audio.constData());
    QVector<qint16> stream(int(leadMs * Slot::sampleRate / 1000), 0);
    stream += QVector<qint16>(slotSamples, slotSamples + audio.size() / 2);
    // The slot ends a little after its last sample, when the next slot's
    // samples have come.
    stream += QVector<qint16>(receiverFrameSamples, 0);

    DecoderPool pool;
    DecoderQueue queue(&pool);
    SlotCapture capture(mode);
    QTemporaryDir folder;
    capture.setFolder(folder.path());
    QList<qint64> cut;
    QObject::connect(&capture, &SlotCapture::slotCut, &queue, [&](qint64 start, const QByteArray &slot) {
        cut << start;
        queue.submit({start, slot, mode, 2, false, folder.path(), QString()});
    });
    DecodedSlot decoded;
    QObject::connect(&queue, &DecoderQueue::sliceDecoded, &queue,
                     [&](qint64, bool, const QStringList &lines) { decoded.slices << parseDecodeLines(lines); });
    for (int start = 0; start < stream.size() && cut.isEmpty(); start += receiverFrameSamples) {
        const QVector<qint16> frame = stream.mid(start, receiverFrameSamples);
        const double lastSampleMs = firstSampleMs + (start + frame.size()) * 1000.0 / Slot::sampleRate;
        clock.set(qint64(std::ceil(lastSampleMs)));
        capture.takeSndFrame(sndFrame(frame), clock.nowMs());
    }
    if (cut != QList<qint64>{slotStart})
        return {};
    if (!QTest::qWaitFor([&] { return decoded.slices.size() == Slot::sliceCount; }, 120000))
        return {};
    decoded.slotStartMs = slotStart;
    return decoded;
}
