#include "core/engine/receiverchannel_p.h"

#include "core/base/clock.h"
#include "core/base/frequency.h"
#include "core/base/peertext.h"
#include "core/base/settingsstore.h"
#include "core/base/settingswriter.h"
#include "core/base/timings.h"
#include "core/engine/goodreceiverbook.h"
#include "core/link/receiverstop.h"
#include "core/store/goodreceiverfile.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// The receivers that said no for good, one ReceiverStop entry each.
const QString stopsKey = QStringLiteral("receiver/stops");

double randomFraction()
{
    return QRandomGenerator::global()->generateDouble();
}

QDateTime nowUtc()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::nowMs(), Qt::UTC);
}

QStringList storedStops()
{
    return readSetting(stopsKey).toStringList();
}

} // namespace

void ReceiverChannelPrivate::planReconnect(const LinkEnd &cause)
{
    // Only a stream that ran for a while shows the receiver is back: one
    // that drops every connection soon after admitting it would otherwise
    // be tried again at the first, shortest wait for ever.
    attempts = attemptsAfterLink(attempts, std::exchange(streamedMs, 0), Timings::current().link.reconnectWaitScale);
    lastEnd = cause;
    const ReconnectDecision decision =
        decideReconnect(cause, attempts, randomFraction, Timings::current().link.reconnectWaitScale);
    // Kept whatever the setting says: the command line's connection at the
    // next start is an automatic one too.
    if (!decision.retries())
        keepReceiverStop(cause.refusal);
    if (!autoReconnect)
        return;
    if (!decision.retries()) {
        tell(decision.reason);
        // Not even fail-over comes back to a receiver that said no for good.
        refusedReceivers << config.receiverKey();
    }
    if (failover && movesToNextReceiver(decision, attempts) && moveToNextGoodReceiver()) {
        // The next receiver is tried after the first, shortest wait.
        const ReconnectDecision first = decideReconnect(LinkEnd::of(LinkFault::ServerClosed), 0, randomFraction,
                                                        Timings::current().link.reconnectWaitScale);
        scheduleReconnect(first.waitMs);
        return;
    }
    if (decision.retries())
        scheduleReconnect(decision.waitMs);
}

void ReceiverChannelPrivate::retryLater(const LinkEnd &cause)
{
    lastEnd = cause;
    scheduleReconnect(
        decideReconnect(cause, attempts, randomFraction, Timings::current().link.reconnectWaitScale).waitMs);
}

void ReceiverChannelPrivate::scheduleReconnect(int waitMs)
{
    ++attempts;
    reconnectDueMs = Clock::nowMs() + waitMs;
    reconnectTimer.start(waitMs);
    countdownTimer.start(Timings::current().link.countdownMs);
    const QString text = plannedReconnectText(lastEnd, waitMs);
    showStatus(text);
    tell(QStringLiteral("%1 to %2:%3 (attempt %4).")
             .arg(text, loggedSettingText(config.host), QString::number(config.port), QString::number(attempts)));
}

bool ReceiverChannelPrivate::cancelReconnect()
{
    const bool planned = reconnectTimer.isActive();
    reconnectTimer.stop();
    countdownTimer.stop();
    attempts = 0;
    return planned;
}

void ReceiverChannelPrivate::reconnectNow()
{
    if (!mayConnectAutomatically())
        return;
    // connectReceiver starts a user's request afresh; a planned attempt
    // counts on.
    const int attemptsSoFar = attempts;
    connectReceiver();
    attempts = attemptsSoFar;
}

bool ReceiverChannelPrivate::moveToNextGoodReceiver()
{
    if (!services.goodReceivers || !services.goodReceivers->valid())
        return false;
    const ReceiverAddress next = nextGoodReceiver(services.goodReceivers->entries(), config.host, config.port,
                                                  refusedReceivers + heldReceivers(storedStops(), nowUtc()));
    if (next.host.isEmpty())
        return false;
    tell(QStringLiteral("Moving to the next good receiver: %1:%2 at %3 MHz.")
             .arg(loggedSettingText(next.host), QString::number(next.port), formatFrequencyMhz(config.frequencyMhz)));
    config.host = next.host;
    config.port = next.port;
    attempts = 0;
    Q_EMIT q->configChanged(config);
    return true;
}

void ReceiverChannelPrivate::keepReceiverStop(Refusal cause)
{
    const ReceiverStop stop{config.receiverKey(), cause, nowUtc()};
    if (services.settings)
        services.settings->store(stopsKey, withStop(storedStops(), stop));
}

bool ReceiverChannelPrivate::mayConnectAutomatically()
{
    const std::optional<ReceiverStop> stop = holdingStop(storedStops(), config.receiverKey(), nowUtc());
    if (!stop)
        return true;
    tell(heldBackText(*stop));
    return failover && moveToNextGoodReceiver();
}

void ReceiverChannelPrivate::connectByUserRequest()
{
    const QString key = config.receiverKey();
    refusedReceivers.removeAll(key);
    const QStringList stops = storedStops();
    const QStringList kept = withoutStop(stops, key);
    if (kept != stops && services.settings)
        services.settings->store(stopsKey, kept);
    // The user may just have given the receiver's passwords anew in the
    // receiver dialog: they are read again from where it kept them.
    passwordsKey.clear();
    connectReceiver();
}
