#include "core/engine/receiverchannel_p.h"

#include <QDir>

void ReceiverChannelPrivate::connectCapture()
{
    QObject::connect(&capture, &SlotCapture::slotCut, q,
                     [this](qint64 slot, const QByteArray &audio) { submitSlot(slot, audio, false); });
    QObject::connect(&capture, &SlotCapture::slotPartCut, q,
                     [this](qint64 slot, const QByteArray &audio) { submitSlot(slot, audio, true); });
    QObject::connect(&capture, &SlotCapture::audioConverted, q, &ReceiverChannel::audioConverted);
    QObject::connect(&capture, &SlotCapture::activity, q, [this](const QString &text) { tell(text); });
    QObject::connect(&decoderQueue, &DecoderQueue::sliceDecoded, q,
                     [this](qint64 slot, bool early, const QStringList &lines) { takeSlice(slot, early, lines); });
    QObject::connect(&decoderQueue, &DecoderQueue::slotDropped, q,
                     [this](qint64 slot, bool early) { takeDroppedPass(slot, early); });
    QObject::connect(&decoderQueue, &DecoderQueue::activity, q, [this](const QString &text) { tell(text); });
}

void ReceiverChannelPrivate::submitSlot(qint64 slotStartMs, const QByteArray &audio, bool early)
{
    slotDecodes.expect(slotStartMs, early);
    decoderQueue.submit({slotStartMs, audio, config.mode, decodeSettings.depth, early,
                         QDir(capture.folder()).filePath(workFolderName), decodeSettings.myCall});
    tellDecoding();
}

void ReceiverChannelPrivate::takeSlice(qint64 slotStartMs, bool early, const QStringList &lines)
{
    const SlotDecodes::SliceResult result = slotDecodes.addSlice(slotStartMs, early, parseDecodeLines(lines, config.mode));
    if (!result.fresh.isEmpty())
        Q_EMIT q->sliceDecoded(slotStartMs, result.fresh);
    deliverPasses(result.finished);
}

void ReceiverChannelPrivate::takeDroppedPass(qint64 slotStartMs, bool early)
{
    deliverPasses(slotDecodes.drop(slotStartMs, early));
}

void ReceiverChannelPrivate::deliverPasses(const QList<FinishedPass> &passes)
{
    for (const FinishedPass &pass : passes) {
        if (!pass.early)
            capture.addSlotDts(pass.slotStartMs, decodeDts(pass.found));
        if (pass.decodes.isEmpty())
            continue;
        const int addedRows = history.addSlot(pass.slotStartMs, pass.decodes);
        // Only what this pass added counts: a pass that adds no row must not
        // count the newest period's rows a second time.
        const qint64 counted = qMin(addedRows, history.latest().decodes);
        if (activeSession && counted >= 1) {
            activeSession->decodes += counted;
            Q_EMIT q->sessionDecodesChanged(activeSession->decodes);
        }
        Q_EMIT q->historyChanged();
        Q_EMIT q->slotDecoded(pass.slotStartMs, pass.decodes);
    }
    tellDecoding();
}

void ReceiverChannelPrivate::tellDecoding()
{
    const bool now = slotDecodes.decoding();
    // With nothing out for decoding the channel's work folder is empty, and
    // the capture folder is left as the decodes found it.
    if (!now)
        QDir(capture.folder()).rmdir(workFolderName);
    if (now != wasDecoding) {
        wasDecoding = now;
        Q_EMIT q->decodingChanged(now);
    }
}

void ReceiverChannelPrivate::resetDecoding()
{
    decoderQueue.clear();
    slotDecodes.clear();
    capture.reset();
    tellDecoding();
}
