#include "core/decode/capture.h"

#include "core/base/clock.h"
#include "core/base/statusline.h"
#include "core/decode/decodejob.h"
#include "core/decode/slot.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An activity line of the capture's own.
void tell(const QString &text)
{
    qInfo().noquote() << activityLine(Clock::now(), text);
}

bool prepareCaptureFolder(const QString &folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isWritable();
}

// An installed program's own folder is often not the user's to write in (an
// executable in /usr/bin would capture into /usr/capture), so the capture
// moves to the user's cache once, and says so.
bool switchToUserCaptureFolder(QString &captureDir)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString fallback = QDir::cleanPath(cache + QStringLiteral("/capture"));
    if (cache.isEmpty() || QDir::cleanPath(captureDir) == fallback)
        return false;
    tell(QStringLiteral("Capture folder %1 cannot be used; capturing in %2 instead.")
             .arg(QDir::toNativeSeparators(captureDir), QDir::toNativeSeparators(fallback)));
    captureDir = fallback;
    return prepareCaptureFolder(captureDir);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

KiwiAudioCapture::DecodeTask::DecodeTask(std::function<void()> job)
    : job(std::move(job))
{
}

void KiwiAudioCapture::DecodeTask::run()
{
    job();
}

KiwiAudioCapture::DecodeTask::~DecodeTask() = default;

KiwiAudioCapture::KiwiAudioCapture(QObject *parent)
    : QObject(parent)
{
    // The records cross to the subscribers in queued connections.
    qRegisterMetaType<QList<Ft8Decode>>();
    decodePool.setMaxThreadCount(Slot::sliceCount);
    decodePool.setExpiryTimeout(-1);
    slotPcm.reserve(Slot::byteCount);
}

KiwiAudioCapture::~KiwiAudioCapture()
{
    decodePool.clear();
    decodePool.waitForDone(-1);
}

bool KiwiAudioCapture::arm(QString *error)
{
    if (captureDir.trimmed().isEmpty())
        return fail(error, QStringLiteral("Capture directory was not configured."));
    if (!prepareCaptureFolder(captureDir) && !switchToUserCaptureFolder(captureDir))
        return fail(error, QStringLiteral("Could not create the capture directory."));
    adpcmStepIndex = 0;
    adpcmPredictor = 0;
    armed = true;
    skipSlot();
    return true;
}

void KiwiAudioCapture::skipSlot()
{
    emptySlot();
    aligned = false;
    slotStartMs = firstSlotStart(Clock::nowMs());
    slotTiming.restart();
}

void KiwiAudioCapture::appendSample(qint16 sample)
{
    slotPcm.append(char(sample & 0xff));
    slotPcm.append(char((sample >> 8) & 0xff));
    if (++slotSamples < Slot::sampleCount)
        return;
    const QByteArray audio = slotPcm;
    const qint64 start = slotStartMs;
    emptySlot();
    slotStartMs += Slot::lengthMs;
    Q_EMIT slotCut(start, audio);
    if (decodeCutSlots)
        queueDecodeSlices(start, audio);
}

void KiwiAudioCapture::queueDecodeSlices(qint64 slotStart, const QByteArray &audio)
{
    // A receiver that sends audio faster than real time (a broken or hostile
    // one) would queue slots, and their audio, without end.
    if (pendingSlots.size() >= Slot::mostWaitingSlots) {
        if (decodeBacklog.begins())
            tell(QStringLiteral("Slot %1 not decoded: %2 slots are still waiting for jt9.")
                     .arg(slotLabel(slotStart))
                     .arg(pendingSlots.size()));
        return;
    }
    decodeBacklog.ended();
    slotOrder.append(slotStart);
    pendingSlots.insert(slotStart, PendingSlot());
    DecodeJob job{this, slotStart, captureDir, decodeDepth, audio, 0, Jt9Setup::fromProcess()};
    for (int slice = 0; slice < Slot::sliceCount; ++slice) {
        job.slice = slice;
        decodePool.start(new DecodeTask(job), 0);
    }
    Q_EMIT decodingChanged(decoding());
}

bool KiwiAudioCapture::decoding() const
{
    return !pendingSlots.isEmpty();
}

void KiwiAudioCapture::tellSliceWrites(const SliceWriteFailures &failures)
{
    if (failures.slotAudio.isEmpty())
        slotAudioWrites.ended();
    else if (slotAudioWrites.begins())
        tell(QStringLiteral("Slot audio cannot be written: %1. Slots are not decoded until it can be.")
                 .arg(failures.slotAudio));
    if (failures.plans.isEmpty())
        planWrites.ended();
    else if (planWrites.begins())
        tell(QStringLiteral("Decoder plans cannot be kept: %1. jt9 works them out again for each slot.")
                 .arg(failures.plans));
}

void KiwiAudioCapture::resetCapture()
{
    const bool wasDecoding = decoding();
    decodePool.clear();
    slotOrder.clear();
    pendingSlots.clear();
    completedSlots.clear();
    adpcmStepIndex = 0;
    adpcmPredictor = 0;
    slotStartMs = 0;
    armed = false;
    aligned = false;
    slotTiming.reset();
    emptySlot();
    if (wasDecoding)
        Q_EMIT decodingChanged(decoding());
}

void KiwiAudioCapture::emptySlot()
{
    slotPcm = QByteArray();
    slotPcm.reserve(Slot::byteCount);
    slotSamples = 0;
}
