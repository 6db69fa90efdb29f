#include "core/link/reconnectpolicy.h"

#include "core/store/goodreceiverfile.h"


#include <cmath>

namespace {

constexpr int second = 1000;
constexpr int minute = 60 * second;

// Faults of the link back off quickly to one try in five minutes.
int faultWaitMs(int attemptsSoFar)
{
    static const int steps[] = {5 * second, 15 * second, 30 * second, 60 * second};
    const int count = int(sizeof steps / sizeof *steps);
    return attemptsSoFar >= 0 && attemptsSoFar < count ? steps[attemptsSoFar] : 5 * minute;
}

QString faultCauseText(LinkFault fault)
{
    switch (fault) {
    case LinkFault::NoAnswer:
        return QStringLiteral("No answer from the receiver");
    case LinkFault::HandshakeFailure:
        return QStringLiteral("WebSocket upgrade failed");
    case LinkFault::NetworkError:
        return QStringLiteral("Network error");
    case LinkFault::ServerClosed:
        return QStringLiteral("Connection closed by the receiver");
    case LinkFault::Stalled:
        return QStringLiteral("Audio stopped");
    case LinkFault::SocketSilent:
        return QStringLiteral("No audio came");
    }
    return QString();
}

QString refusalCauseText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::Full:
    case Refusal::Redirect:
        return QStringLiteral("Receiver full");
    case Refusal::DisabledByOperator:
        return QStringLiteral("Receiver disabled by its operator");
    case Refusal::DownForUpdate:
        return QStringLiteral("Receiver down for a software update");
    case Refusal::DownForBackup:
        return QStringLiteral("Receiver down for a backup");
    case Refusal::NoHardware:
        return QStringLiteral("Receiver hardware missing");
    case Refusal::ExclusiveUse:
        return QStringLiteral("Receiver in exclusive use");
    case Refusal::BadPassword:
        return QStringLiteral("Password needed or wrong");
    case Refusal::OneConnectionPerAddress:
        return QStringLiteral("One connection per address only");
    case Refusal::PasswordTimeout:
        return QStringLiteral("No password accepted in time");
    case Refusal::AppLimit:
        return QStringLiteral("Receiver admits no more apps");
    case Refusal::DailyLimit:
        return QStringLiteral("Daily time limit reached");
    case Refusal::InactivityLimit:
        return QStringLiteral("Inactivity limit reached");
    case Refusal::Kicked:
        return QStringLiteral("Kicked by the receiver's operator");
    }
    return QString();
}

QString stopReason(Refusal refusal)
{
    const QString cause = stopCauseText(refusal);
    return cause.isEmpty() ? cause : QStringLiteral("Not reconnecting: %1.").arg(cause);
}

} // namespace

QString stopCauseText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::BadPassword:
        return QStringLiteral("the receiver refused the password");
    case Refusal::OneConnectionPerAddress:
        return QStringLiteral("the receiver takes one connection per address");
    case Refusal::PasswordTimeout:
        return QStringLiteral("no password was accepted in time");
    case Refusal::DailyLimit:
        return QStringLiteral("the operator's daily time limit is respected");
    case Refusal::InactivityLimit:
        return QStringLiteral("the operator's inactivity limit is respected");
    case Refusal::Kicked:
        return QStringLiteral("the operator's kick is respected");
    default:
        return QString();
    }
}

int attemptsAfterLink(int attemptsSoFar, qint64 streamedMs, double waitScale)
{
    return streamedMs >= steadyStreamMs * waitScale ? 0 : attemptsSoFar;
}

int nominalReconnectWaitMs(const LinkEnd &cause, int attemptsSoFar)
{
    switch (cause.refusal) {
    case Refusal::None:
        return faultWaitMs(attemptsSoFar);
    case Refusal::Full:
    case Refusal::Redirect:
    case Refusal::AppLimit:
        return 2 * minute;
    case Refusal::DownForUpdate:
    case Refusal::DownForBackup:
        return 5 * minute;
    case Refusal::DisabledByOperator:
    case Refusal::NoHardware:
    case Refusal::ExclusiveUse:
        return 15 * minute;
    case Refusal::BadPassword:
    case Refusal::OneConnectionPerAddress:
    case Refusal::PasswordTimeout:
    case Refusal::DailyLimit:
    case Refusal::InactivityLimit:
    case Refusal::Kicked:
        return 0;
    }
    return 0;
}

ReconnectDecision decideReconnect(const LinkEnd &cause, int attemptsSoFar,
                                  const std::function<double()> &random, double waitScale)
{
    ReconnectDecision decision;
    switch (cause.refusal) {
    case Refusal::DailyLimit:
    case Refusal::InactivityLimit:
    case Refusal::Kicked:
        decision.kind = ReconnectDecision::Kind::RespectLimit;
        decision.reason = stopReason(cause.refusal);
        return decision;
    default:
        break;
    }
    const int nominal = nominalReconnectWaitMs(cause, attemptsSoFar);
    if (nominal <= 0) {
        decision.kind = ReconnectDecision::Kind::Stop;
        decision.reason = stopReason(cause.refusal);
        return decision;
    }
    const double jitter = 0.8 + 0.4 * qBound(0.0, random(), 1.0);
    decision.kind = ReconnectDecision::Kind::Retry;
    decision.waitMs = qMax(1, int(std::lround(nominal * jitter * waitScale)));
    return decision;
}

LinkEnd statusStopCause(const ReceiverStatus &status)
{
    if (status.present && (status.offline || status.extApi == 0))
        return LinkEnd::of(Refusal::DisabledByOperator);
    return LinkEnd::of(LinkFault::NoAnswer);
}

bool movesToNextReceiver(const ReconnectDecision &decision, int attemptsSoFar)
{
    return !decision.retries() || attemptsSoFar >= 3;
}

QString linkEndCauseText(const LinkEnd &cause)
{
    return cause.refusal == Refusal::None ? faultCauseText(cause.fault) : refusalCauseText(cause.refusal);
}

QString plannedReconnectText(const LinkEnd &cause, qint64 remainingMs)
{
    const qint64 seconds = qMax<qint64>(0, (remainingMs + 999) / 1000);
    return QStringLiteral("%1 \u2014 reconnecting in %2:%3")
        .arg(linkEndCauseText(cause))
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ReceiverAddress nextGoodReceiver(const QVector<GoodReceiverEntry> &entries, const QString &host, int port,
                                 const QStringList &excludedKeys)
{
    QList<ReceiverAddress> listed;
    for (const GoodReceiverEntry &entry : entries) {
        if (!entry.host.trimmed().isEmpty())
            listed << ReceiverAddress{entry.host.trimmed(), entry.port};
    }
    const QString current = receiverKey(host.trimmed(), port);
    int start = 0;
    for (int i = 0; i < listed.size(); ++i)
        if (receiverKey(listed.at(i).host, listed.at(i).port) == current)
            start = i + 1;
    for (int step = 0; step < listed.size(); ++step) {
        const ReceiverAddress &candidate = listed.at((start + step) % listed.size());
        const QString key = receiverKey(candidate.host, candidate.port);
        if (key != current && !excludedKeys.contains(key, Qt::CaseInsensitive))
            return candidate;
    }
    return {};
}
