#include "core/link/receiverstop.h"

#include "core/link/reconnectpolicy.h"

namespace {

// The causes a stop is kept for, by the names the settings store shows.
const struct
{
    Refusal cause;
    const char *name;
} causeNames[] = {
    {Refusal::BadPassword, "bad-password"},
    {Refusal::OneConnectionPerAddress, "one-connection-per-address"},
    {Refusal::PasswordTimeout, "password-timeout"},
    {Refusal::DailyLimit, "daily-limit"},
    {Refusal::InactivityLimit, "inactivity-limit"},
    {Refusal::Kicked, "kicked"},
};

QString causeName(Refusal cause)
{
    for (const auto &named : causeNames)
        if (named.cause == cause)
            return QLatin1String(named.name);
    return QString();
}

std::optional<Refusal> namedCause(const QString &name)
{
    for (const auto &named : causeNames)
        if (name == QLatin1String(named.name))
            return named.cause;
    return std::nullopt;
}

} // namespace

QString ReceiverStop::entry() const
{
    return QStringLiteral("%1 %2 %3").arg(receiver, causeName(cause), atUtc.toUTC().toString(Qt::ISODate));
}

std::optional<ReceiverStop> ReceiverStop::fromEntry(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<Refusal> cause = namedCause(parts.at(1));
    const QDateTime at = QDateTime::fromString(parts.at(2), Qt::ISODate);
    if (!cause || !at.isValid() || parts.at(0).isEmpty())
        return std::nullopt;
    return ReceiverStop{parts.at(0), *cause, at.toUTC()};
}

bool ReceiverStop::holdsAt(const QDateTime &nowUtc) const
{
    return nowUtc < QDateTime(atUtc.toUTC().date().addDays(1), QTime(0, 0), Qt::UTC);
}

bool ReceiverStop::holds(const QString &receiverKey, const QDateTime &nowUtc) const
{
    return receiver.compare(receiverKey, Qt::CaseInsensitive) == 0 && holdsAt(nowUtc);
}

std::optional<ReceiverStop> holdingStop(const QStringList &entries, const QString &receiverKey,
                                        const QDateTime &nowUtc)
{
    for (const QString &text : entries) {
        const std::optional<ReceiverStop> stop = ReceiverStop::fromEntry(text);
        if (stop && stop->holds(receiverKey, nowUtc))
            return stop;
    }
    return std::nullopt;
}

QStringList heldReceivers(const QStringList &entries, const QDateTime &nowUtc)
{
    QStringList keys;
    for (const QString &text : entries) {
        const std::optional<ReceiverStop> stop = ReceiverStop::fromEntry(text);
        if (stop && stop->holdsAt(nowUtc))
            keys << stop->receiver;
    }
    return keys;
}

QStringList withStop(const QStringList &entries, const ReceiverStop &stop)
{
    QStringList kept;
    for (const QString &text : withoutStop(entries, stop.receiver))
        if (ReceiverStop::fromEntry(text)->holdsAt(stop.atUtc))
            kept << text;
    return kept << stop.entry();
}

QStringList withoutStop(const QStringList &entries, const QString &receiverKey)
{
    QStringList kept;
    for (const QString &text : entries) {
        const std::optional<ReceiverStop> stop = ReceiverStop::fromEntry(text);
        if (stop && stop->receiver.compare(receiverKey, Qt::CaseInsensitive) != 0)
            kept << text;
    }
    return kept;
}

QString heldBackText(const ReceiverStop &stop)
{
    return QStringLiteral("Not connecting to %1 before the next UTC day: %2.")
        .arg(stop.receiver, stopCauseText(stop.cause));
}
