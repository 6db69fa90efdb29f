#include "core/engine/receiverchannel.h"

#include "core/base/clock.h"
#include "core/engine/receiverchannel_p.h"
#include "core/engine/receiverseats.h"
#include "core/link/reconnectpolicy.h"

#include <QCoreApplication>
#include <QWebSocket>

#include <atomic>

namespace {

// Runs of the program share the capture folder too (two services, a test
// beside the window), so the process is part of the name.
QString nextWorkFolderName()
{
    static std::atomic<int> channels{0};
    return QStringLiteral("run-%1-channel-%2").arg(QCoreApplication::applicationPid()).arg(++channels);
}

} // namespace

ReceiverChannelPrivate::ReceiverChannelPrivate(ReceiverChannel *channel, const ChannelConfig &config,
                                               const ChannelServices &services)
    : q(channel), config(config), services(services), capture(config.mode), decoderQueue(services.decoder)
    , workFolderName(nextWorkFolderName())
{
    endpointPaths = QStringList{QStringLiteral("/kiwi/0/SND"), QStringLiteral("/kiwi/1/SND"),
                                QStringLiteral("/kiwi/2/SND"), QStringLiteral("/kiwi/3/SND")};
    probeTimer.setSingleShot(true);
    QObject::connect(&probeTimer, &QTimer::timeout, q, [this] { onProbeTimeout(); });
    frameLogTimer.setSingleShot(true);
    QObject::connect(&frameLogTimer, &QTimer::timeout, q, [this] { tellHeldFrames(Clock::nowMs()); });
    reconnectTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which on a wait of minutes
    // is seconds before the planned attempt.
    reconnectTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reconnectTimer, &QTimer::timeout, q, [this] {
        countdownTimer.stop();
        reconnectNow();
    });
    QObject::connect(&countdownTimer, &QTimer::timeout, q, [this] { showStatus(); });
    connectCapture();
}

ReceiverChannelPrivate::~ReceiverChannelPrivate()
{
    if (services.seats)
        services.seats->release(q);
}

void ReceiverChannelPrivate::tell(const QString &text) const
{
    Q_EMIT q->activity(text);
}

void ReceiverChannelPrivate::showStatus(const QString &text)
{
    Q_EMIT q->statusTextChanged(text.isEmpty() ? currentStatusText() : text);
}

QString ReceiverChannelPrivate::currentStatusText() const
{
    if (reconnectTimer.isActive())
        return plannedReconnectText(lastEnd, reconnectDueMs - Clock::nowMs());
    return connectionText({sndVerified, isProbing, config.frequencyMhz, endpointPath, counts.sndFrames,
                           counts.rxBytes, counts.otherFrames, counts.lastFrameSize});
}

ReceiverChannel::ReceiverChannel(const ChannelConfig &config, const ChannelServices &services, QObject *parent)
    : QObject(parent), d(std::make_unique<ReceiverChannelPrivate>(this, config, services))
{
    // The records reach the outputs in queued connections.
    qRegisterMetaType<QList<Ft8Decode>>();
}

ReceiverChannel::~ReceiverChannel()
{
    d->disconnectReceiver(false);
}

const ChannelConfig &ReceiverChannel::config() const
{
    return d->config;
}

void ReceiverChannel::setConfig(const ChannelConfig &config)
{
    if (config == d->config)
        return;
    const bool newCapture = config.mode != d->config.mode;
    if (d->linkState != LinkState::Idle)
        d->disconnectReceiver(false);
    d->config = config;
    if (newCapture)
        d->capture.setMode(config.mode);
    Q_EMIT configChanged(config);
}

QString ReceiverChannel::label() const
{
    return d->config.label();
}

void ReceiverChannel::setDecodeSettings(const DecodeSettings &settings)
{
    d->decodeSettings = settings;
    d->capture.setFolder(settings.captureFolder);
    d->capture.setDelayCorrection(settings.delayCorrection);
    // jt9 makes no early passes at depth 1, so an early run would find nothing.
    d->capture.setEarlyParts(settings.earlyDecodes && settings.depth >= 2);
}

void ReceiverChannel::setReconnection(bool automatic, bool failover)
{
    d->autoReconnect = automatic;
    d->failover = failover;
    if (!automatic && d->cancelReconnect())
        d->tell(QStringLiteral("Planned reconnection cancelled."));
}

void ReceiverChannel::connectByUserRequest()
{
    d->connectByUserRequest();
}

void ReceiverChannel::connectAutomatically()
{
    if (d->mayConnectAutomatically())
        d->connectReceiver();
}

void ReceiverChannel::disconnectReceiver(bool announce)
{
    d->disconnectReceiver(announce);
}

LinkState ReceiverChannel::state() const
{
    return d->linkState;
}

bool ReceiverChannel::streaming() const
{
    return d->sndVerified;
}

bool ReceiverChannel::probing() const
{
    return d->isProbing;
}

QString ReceiverChannel::statusText() const
{
    return d->currentStatusText();
}

QString ReceiverChannel::refusalText() const
{
    return d->refusal;
}

const ReceiverStatus &ReceiverChannel::receiverStatus() const
{
    return d->receiverStatus;
}

LinkCounters ReceiverChannel::counters() const
{
    return d->counts;
}

QString ReceiverChannel::linkHost() const
{
    return d->linkHostName;
}

int ReceiverChannel::linkPort() const
{
    return d->linkPortNumber;
}

bool ReceiverChannel::reconnectPlanned() const
{
    return d->reconnectTimer.isActive();
}

int ReceiverChannel::reconnectAttempts() const
{
    return d->attempts;
}

bool ReceiverChannel::atRest() const
{
    return !d->isProbing && !d->reconnectTimer.isActive() && !d->statusReply && !d->socket;
}

std::optional<ReceiverSession> ReceiverChannel::session() const
{
    return d->activeSession;
}

void ReceiverChannel::deliverSlice(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    if (!decodes.isEmpty())
        Q_EMIT sliceDecoded(slotStartMs, decodes);
}

void ReceiverChannel::deliverSlot(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    d->deliverPasses({{slotStartMs, false, decodes, decodes}});
}

const DecodeHistory &ReceiverChannel::history() const
{
    return d->history;
}

void ReceiverChannel::clearHistory()
{
    d->history.clear();
    Q_EMIT historyChanged();
}

bool ReceiverChannel::decoding() const
{
    return d->slotDecodes.decoding();
}

const SlotTiming &ReceiverChannel::slotTiming() const
{
    return d->capture.timing();
}
