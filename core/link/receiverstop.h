#pragma once

#include "core/link/refusal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// A receiver that said no for good (its operator's limit, a kick, or a
// refusal that a retry cannot mend), kept in the settings store so that a
// restart does not try it again the same day: after a daily limit every
// attempt counts towards the five that get the address blocked. Receivers
// reset their limits nightly, so a stop holds until the next UTC day.
struct ReceiverStop
{
    QString receiver; // receiverKey(host, port)
    Refusal cause = Refusal::None;
    QDateTime atUtc;

    // "host:port cause time", one entry of the stored list.
    QString entry() const;
    // An entry as entry() writes it; nothing for one that is not, or that
    // names a cause which is retried.
    static std::optional<ReceiverStop> fromEntry(const QString &text);

    // Whether it still holds at nowUtc: until the UTC day after the stop
    // begins.
    bool holdsAt(const QDateTime &nowUtc) const;
    // Whether it holds back an automatic connection to the receiver (a key,
    // compared without regard to letter case) at nowUtc.
    bool holds(const QString &receiverKey, const QDateTime &nowUtc) const;
};

// The stop among the entries that holds the receiver back at nowUtc.
std::optional<ReceiverStop> holdingStop(const QStringList &entries, const QString &receiverKey,
                                        const QDateTime &nowUtc);

// The keys of every receiver held back at nowUtc.
QStringList heldReceivers(const QStringList &entries, const QDateTime &nowUtc);

// The entries with the stop in place of its receiver's earlier one, and
// without those that no longer hold at the stop's time.
QStringList withStop(const QStringList &entries, const ReceiverStop &stop);

// The entries without the receiver's, and without those that cannot be
// read: the user asked for the receiver by hand.
QStringList withoutStop(const QStringList &entries, const QString &receiverKey);

// The activity line for an automatic connection the stop holds back.
QString heldBackText(const ReceiverStop &stop);
