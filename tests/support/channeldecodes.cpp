#include "channeldecodes.h"

#include "core/decode/decodelines.h"
#include "core/engine/receiverchannel.h"
#include "jt9lines.h"

#include <QCoreApplication>

namespace {

void runSubscribers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

void showSlot(ReceiverChannel &channel, const QString &label, const QStringList &lines)
{
    channel.deliverSlot(utcMs(label), parseDecodeLines(lines, channel.config().mode));
    runSubscribers();
}

void announceSlot(ReceiverChannel &channel, qint64 slotStartMs, const QStringList &lines)
{
    channel.deliverSlot(slotStartMs, mergeSlotDecodes(parseDecodeLines(lines, channel.config().mode)));
    runSubscribers();
}

void handleSlice(ReceiverChannel &channel, const QString &label, const QStringList &lines)
{
    channel.deliverSlice(utcMs(label), parseDecodeLines(lines, channel.config().mode));
    runSubscribers();
}
