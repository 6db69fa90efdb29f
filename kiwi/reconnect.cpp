#include "app/clock.h"
#include "app/mainwindow.h"
#include "app/timings.h"
#include "kiwi/goodreceiverfile.h"
#include "store/frequency.h"
#include "store/settingsstore.h"

#include <QRandomGenerator>
#include <QTimer>

namespace {

const QString autoReconnectKey = QStringLiteral("receiver/autoReconnect");
const QString failoverKey = QStringLiteral("receiver/failover");

double randomFraction()
{
    return QRandomGenerator::global()->generateDouble();
}

} // namespace

void MainWindow::loadReconnectSettings()
{
    autoReconnect = readSetting(autoReconnectKey, false).toBool();
    failover = readSetting(failoverKey, false).toBool();
}

void MainWindow::setAutoReconnect(bool enabled)
{
    autoReconnect = enabled;
    storeSetting(autoReconnectKey, enabled);
    // cancelReconnect runs only when switching off, since it would also reset the attempt count.
    // The line is logged only if an attempt was really waiting.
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
    if (!autoReconnect)
        return;
    const ReconnectDecision decision = decideReconnect(cause, reconnectAttempts, randomFraction,
                                                       Timings::current().link.reconnectWaitScale);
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
    // Counted before the text is made, so the first wait is shown as attempt 1.
    ++reconnectAttempts;
    reconnectDueMs = Clock::nowMs() + waitMs;
    reconnectTimer->start(waitMs);
    const QString text = reconnectingText(waitMs, reconnectAttempts);
    showReceiverStatus(text);
    logActivity(QStringLiteral("%1 to %2:%3.").arg(text, kiwiHost, QString::number(kiwiPort)));
}

bool MainWindow::cancelReconnect()
{
    // The timer must be asked before it is stopped, or the result would be false every time.
    const bool planned = reconnectTimer->isActive();
    reconnectTimer->stop();
    reconnectAttempts = 0;
    return planned;
}

void MainWindow::reconnectNow()
{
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
    const ReceiverAddress next = nextGoodReceiver(goodReceivers.entries(), kiwiHost, kiwiPort, refusedReceivers);
    if (next.host.isEmpty())
        return false;
    logActivity(QStringLiteral("Moving to the next good receiver: %1:%2 at %3 MHz.")
                    .arg(next.host, QString::number(next.port), formatFrequencyMhz(frequencyMhz)));
    kiwiHost = next.host;
    kiwiPort = next.port;
    reconnectAttempts = 0;
    return true;
}
