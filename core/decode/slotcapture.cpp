#include "core/decode/slotcapture.h"

#include "core/base/clock.h"
#include "core/decode/slot.h"
#include "core/link/sndaudio.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool prepareCaptureFolder(const QString &folder)
{
    return QDir().mkpath(folder) && QFileInfo(folder).isWritable();
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void SlotCapture::setMode(Mode mode)
{
    slotMode = mode;
    reset();
}

SlotCapture::SlotCapture(Mode mode, QObject *parent)
    : QObject(parent), slotMode(mode)
{
    emptySlot();
}

bool SlotCapture::arm(QString *error)
{
    if (captureFolder.trimmed().isEmpty())
        return fail(error, QStringLiteral("Capture directory was not configured."));
    if (!prepareCaptureFolder(captureFolder)) {
        // An installed program's own folder is often not the user's to write
        // in (an executable in /usr/bin would capture into /usr/capture), so
        // the capture moves to the user's cache once, and says so.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString fallback = QDir::cleanPath(cache + QStringLiteral("/capture"));
        if (cache.isEmpty() || QDir::cleanPath(captureFolder) == fallback)
            return fail(error, QStringLiteral("Could not create the capture directory."));
        Q_EMIT activity(QStringLiteral("Capture folder %1 cannot be used; capturing in %2 instead.")
                            .arg(QDir::toNativeSeparators(captureFolder), QDir::toNativeSeparators(fallback)));
        captureFolder = fallback;
        if (!prepareCaptureFolder(captureFolder))
            return fail(error, QStringLiteral("Could not create the capture directory."));
    }
    adpcmStepIndex = 0;
    adpcmPredictor = 0;
    isArmed = true;
    skipSlot();
    return true;
}

void SlotCapture::reset()
{
    adpcmStepIndex = 0;
    adpcmPredictor = 0;
    lastSequence.reset();
    fillingStartMs = 0;
    isArmed = false;
    aligned = false;
    slotTiming.reset();
    emptySlot();
}

void SlotCapture::skipSlot()
{
    emptySlot();
    aligned = false;
    fillingStartMs = firstSlotStart(Clock::nowMs(), Modes::slotLengthMs(slotMode));
    slotTiming.restart();
}

bool SlotCapture::takeReceiverMessage(const QMap<QString, QString> &pairs)
{
    return slotTiming.takeMessage(pairs);
}

void SlotCapture::addSlotDts(qint64 slotStartMs, const QVector<double> &dtSeconds)
{
    slotTiming.delay.addDecodes(slotStartMs, dtSeconds);
}

SndAudioTaken SlotCapture::takeSndFrame(const QByteArray &sndFrame, qint64 nowMs)
{
    const std::optional<quint32> sequence = SndAudio::sequenceNumber(sndFrame);
    const SndAudio::Gap gap = SndAudio::gapBefore(lastSequence, *sequence, slotTiming.rate().samplesPerSecond(),
                                                  Modes::slotLengthMs(slotMode));
    lastSequence = sequence;
    SndAudioTaken taken;
    // A capture armed now starts its first slot afresh: there is no gap.
    if (isArmed)
        taken.lostFrames = standInForLost(gap.missingFrames, gap.silenceSamples, gap.tooLong, nowMs, taken.corrections);
    else if (!arm(&taken.armError))
        return taken;
    taken.corrections += feedFrame(nowMs, SndAudio::decode(sndFrame, adpcmStepIndex, adpcmPredictor));
    return taken;
}

QString SlotCapture::standInForLost(qint64 missingFrames, qint64 silenceSamples, bool tooLong, qint64 nowMs,
                                    QStringList &corrections)
{
    if (missingFrames == 0)
        return QString();
    if (tooLong) {
        skipSlot();
        return QStringLiteral("Kiwi SND frames lost: %1, more than half a slot; the slot is skipped.")
            .arg(missingFrames);
    }
    corrections += feedFrame(nowMs, QVector<qint16>(int(silenceSamples)));
    return QStringLiteral("Kiwi SND frames lost: %1, filled with %2 s of silence.")
        .arg(missingFrames)
        .arg(double(silenceSamples) / slotTiming.rate().samplesPerSecond(), 0, 'f', 2);
}

QStringList SlotCapture::feedFrame(qint64 arrivalMs, const QVector<qint16> &samples)
{
    QStringList corrections;
    QVector<qint16> converted;
    const qint64 firstIndex = slotTiming.nextIndex();
    qint64 index = firstIndex;
    slotTiming.convert(arrivalMs, samples.constData(), samples.size(), converted);
    for (const qint16 sample : converted) {
        const qint64 current = index++;
        if (!aligned) {
            if (current < slotTiming.sampleAt(fillingStartMs))
                continue;
            aligned = true;
        }
        keepSample(sample);
        if (filledSamples == 0)
            corrections += alignNextSlot(index);
    }
    // Told after a boundary's corrections, so that the audio is placed on
    // the clock this frame's slots were cut by.
    Q_EMIT audioConverted(converted, firstIndex);
    return corrections;
}

void SlotCapture::keepSample(qint16 sample)
{
    slotTiming.keep(sample);
    appendSample(sample);
}

void SlotCapture::appendSample(qint16 sample)
{
    slotPcm.append(char(sample & 0xff));
    slotPcm.append(char((sample >> 8) & 0xff));
    ++filledSamples;
    if (earlyParts && slotMode == Mode::Ft8 && filledSamples == earlyPartSamples)
        Q_EMIT slotPartCut(fillingStartMs, slotPcm);
    if (filledSamples < Modes::slotSampleCount(slotMode))
        return;
    const QByteArray audio = slotPcm;
    const qint64 start = fillingStartMs;
    emptySlot();
    fillingStartMs += Modes::slotLengthMs(slotMode);
    Q_EMIT slotCut(start, audio);
}

QStringList SlotCapture::alignNextSlot(qint64 nextIndex)
{
    QStringList texts;
    DelayCorrection &delay = slotTiming.delay;
    const int previousMs = delay.correctionMs();
    const int decodes = delay.decodeCount();
    const double median = delay.medianDt();
    if (delay.settleAt(fillingStartMs))
        texts << delayChangeText(previousMs, delay.correctionMs(), decodes, median, delay.enabled());
    const SlotAlignment::Boundary boundary =
        slotTiming.nextBoundary(fillingStartMs - Modes::slotLengthMs(slotMode), nextIndex,
                                Modes::slotLengthMs(slotMode));
    fillingStartMs = boundary.slotStartMs;
    if (boundary.dropSamples > 0) {
        // The samples before the start are left out as before the first slot.
        aligned = false;
    } else {
        for (const qint16 sample : slotTiming.lastKept(boundary.repeatSamples))
            keepSample(sample);
    }
    if (boundary.dropSamples > 0 || boundary.repeatSamples > 0)
        texts << realignmentText(boundary);
    return texts;
}

void SlotCapture::emptySlot()
{
    slotPcm = QByteArray();
    slotPcm.reserve(2 * Modes::slotSampleCount(slotMode));
    filledSamples = 0;
}
