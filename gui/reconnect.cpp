#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "core/store/goodreceiverfile.h"
#include "core/link/receiverstop.h"
#include "core/base/frequency.h"
#include "core/base/settingsstore.h"

#include <QRandomGenerator>
#include <QTimer>

namespace {

const QString autoReconnectKey = QStringLiteral("receiver/autoReconnect");
const QString failoverKey = QStringLiteral("receiver/failover");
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

void MainWindow::loadReconnectSettings()
{
    // A service reconnects whatever the setting says, without changing it.
    autoReconnect = headless || readSetting(autoReconnectKey, false).toBool();
    failover = readSetting(failoverKey, false).toBool();
}

void MainWindow::setAutoReconnect(bool enabled)
{
    autoReconnect = enabled;
    storeSetting(autoReconnectKey, enabled);
    if (!enabled && cancelReconnect())
        logActivity(QStringLiteral("Planned reconnection cancelled."));
}

void MainWindow::setFailover(bool enabled)
{
    failover = enabled;
    storeSetting(failoverKey, enabled);
}

void MainWindow::planReconnect(const LinkEnd &cause)
{
    const ReconnectDecision decision = decideReconnect(cause, reconnectAttempts, randomFraction,
                                                       Timings::current().link.reconnectWaitScale);
    // Kept whatever the setting says: the command line's connection at the
    // next start is an automatic one too.
    if (!decision.retries())
        keepReceiverStop(cause.refusal);
    if (!autoReconnect)
        return;
    if (!decision.retries()) {
        logActivity(decision.reason);
        // Not even fail-over comes back to a receiver that said no for good.
        refusedReceivers << receiverKey(kiwiHost.trimmed(), kiwiPort);
    }
    if (failover && movesToNextReceiver(decision, reconnectAttempts) && moveToNextGoodReceiver()) {
        // The next receiver is tried after the first, shortest wait.
        const ReconnectDecision first = decideReconnect(LinkEnd::of(LinkFault::ServerClosed), 0,
                                                        randomFraction,
                                                        Timings::current().link.reconnectWaitScale);
        scheduleReconnect(first.waitMs);
        return;
    }
    if (decision.retries())
        scheduleReconnect(decision.waitMs);
}

void MainWindow::scheduleReconnect(int waitMs)
{
    ++reconnectAttempts;
    reconnectDueMs = Clock::nowMs() + waitMs;
    reconnectTimer->start(waitMs);
    const QString text = reconnectingText(waitMs, reconnectAttempts);
    showReceiverStatus(text);
    logActivity(QStringLiteral("%1 to %2:%3.").arg(text, kiwiHost, QString::number(kiwiPort)));
}

bool MainWindow::cancelReconnect()
{
    const bool planned = reconnectTimer->isActive();
    reconnectTimer->stop();
    reconnectAttempts = 0;
    return planned;
}

void MainWindow::reconnectNow()
{
    if (!mayConnectAutomatically())
        return;
    // connectReceiver starts a user's request afresh; a planned attempt
    // counts on.
    const int attempts = reconnectAttempts;
    connectReceiver();
    reconnectAttempts = attempts;
}

bool MainWindow::moveToNextGoodReceiver()
{
    if (!goodReceivers.state(goodReceiversPath()).valid)
        return false;
    const ReceiverAddress next = nextGoodReceiver(goodReceivers.entries(), kiwiHost, kiwiPort,
                                                  refusedReceivers + heldReceivers(storedStops(), nowUtc()));
    if (next.host.isEmpty())
        return false;
    logActivity(QStringLiteral("Moving to the next good receiver: %1:%2 at %3 MHz.")
                    .arg(next.host, QString::number(next.port), formatFrequencyMhz(frequencyMhz)));
    kiwiHost = next.host;
    kiwiPort = next.port;
    reconnectAttempts = 0;
    return true;
}

void MainWindow::keepReceiverStop(Refusal cause)
{
    const ReceiverStop stop{receiverKey(kiwiHost.trimmed(), kiwiPort), cause, nowUtc()};
    storeSetting(stopsKey, withStop(storedStops(), stop));
}

bool MainWindow::mayConnectAutomatically()
{
    const std::optional<ReceiverStop> stop =
        holdingStop(storedStops(), receiverKey(kiwiHost.trimmed(), kiwiPort), nowUtc());
    if (!stop)
        return true;
    logActivity(heldBackText(*stop));
    return failover && moveToNextGoodReceiver();
}

void MainWindow::connectByUserRequest()
{
    const QString key = receiverKey(kiwiHost.trimmed(), kiwiPort);
    refusedReceivers.removeAll(key);
    const QStringList stops = storedStops();
    const QStringList kept = withoutStop(stops, key);
    if (kept != stops)
        storeSetting(stopsKey, kept);
    connectReceiver();
}
