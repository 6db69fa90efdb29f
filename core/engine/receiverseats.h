#pragma once

#include "core/link/receiverstatus.h"

#include <QHash>
#include <QObject>
#include <QSet>

// Which channels of this run hold, or are about to take, one of a
// receiver's channels, by receiver key: every SND stream takes one, and a
// receiver has only so many.
class ReceiverSeats
{
public:
    void hold(const QString &receiverKey, const QObject *channel);
    void release(const QObject *channel);
    // The seats of the receiver held by channels other than this one.
    int heldByOthers(const QString &receiverKey, const QObject *channel) const;

    // Whether one more stream may be opened when othersHeld of ours are
    // open on a receiver whose status page says this: a lone channel is
    // left for the receiver to admit or refuse as before; beside others,
    // only when the page shows a free channel.
    static bool mayOpen(const ReceiverStatus &status, int othersHeld);
    // Why a channel waits for a seat.
    static QString waitingText(const ReceiverStatus &status);

private:
    QHash<const QObject *, QString> held;
};
