#include "core/engine/receiverseats.h"

void ReceiverSeats::hold(const QString &receiverKey, const QObject *channel)
{
    held.insert(channel, receiverKey.toLower());
}

void ReceiverSeats::release(const QObject *channel)
{
    held.remove(channel);
}

int ReceiverSeats::heldByOthers(const QString &receiverKey, const QObject *channel) const
{
    int count = 0;
    for (auto seat = held.cbegin(); seat != held.cend(); ++seat) {
        if (seat.key() != channel && seat.value() == receiverKey.toLower())
            ++count;
    }
    return count;
}

bool ReceiverSeats::mayOpen(const ReceiverStatus &status, int othersHeld)
{
    if (othersHeld <= 0 || !status.users || !status.usersMax)
        return true;
    return *status.users < *status.usersMax;
}

QString ReceiverSeats::waitingText(const ReceiverStatus &status)
{
    return QStringLiteral("Waiting — the receiver has no free channel (%1 of %2 in use)")
        .arg(QString::number(status.users.value_or(0)), QString::number(status.usersMax.value_or(0)));
}
