#include "core/engine/engine_p.h"

#include "core/base/peertext.h"
#include "core/base/revision.h"
#include "core/base/settingsstore.h"
#include "core/decode/decodehistory.h"
#include "core/outputs/bridgeserver.h"
#include "core/outputs/decodelog.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/outputs/psksettings.h"
#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxsettings.h"
#include "core/outputs/wsjtxudpoutput.h"
#include "core/store/datapaths.h"

namespace {

const QString decodeLogKey = QStringLiteral("log/decodes");
// Which channel the local bridge carries, by its place in the list.
const QString bridgeChannelKey = QStringLiteral("bridge/channel");

} // namespace

void EnginePrivate::createOutputs()
{
    bridge = new BridgeServer(q);
    wsjtx = new WsjtxUdpOutput(buildRevision(), q);
    decodeLog = new DecodeLog(DataPaths::decodeLog(), q);
    decodeLog->setEnabled(readSetting(decodeLogKey, true).toBool());
    pskReporter = new PskReporterOutput(QStringLiteral("TORV Farlisten %1").arg(programVersion()), q);
    QObject::connect(bridge, &BridgeServer::activity, q, &Engine::tell);
    QObject::connect(wsjtx, &WsjtxUdpOutput::activity, q, &Engine::tell);
    QObject::connect(decodeLog, &DecodeLog::activity, q, &Engine::tell);
    QObject::connect(pskReporter, &PskReporterOutput::activity, q, &Engine::tell);
    QObject::connect(bridge, &BridgeServer::stateChanged, q, &Engine::statusLineChanged);
    QObject::connect(wsjtx, &WsjtxUdpOutput::replayRequested, q, [this](const QString &label) {
        for (ReceiverChannel *channel : qAsConst(channels)) {
            if (channel->label() != label)
                continue;
            for (const DecodeRow &row : channel->history().rows()) {
                if (const auto decode = Wsjtx::decodeOf(row.slotStartMs, row.decode, channel->config().mode, false))
                    wsjtx->sendDecode(label, *decode);
            }
            wsjtx->sendStatus(label, channel->decoding());
        }
    });
}

// Every output subscribes to a channel here, and a new output is one more
// line. Each connection is queued: its handler runs in a later turn of the
// event loop, after the channel has finished its bookkeeping for the slot,
// and the handlers run in the order the channel reported, so a slice's
// records come before its slot's, and a slot's Decodes before the Status
// that ends its decode.
void EnginePrivate::subscribeOutputs(ReceiverChannel *channel)
{
    const auto dialMhz = [channel] { return channel->config().frequencyMhz; };
    const auto mode = [channel] { return channel->config().mode; };
    wsjtx->addClient(channel->label(), Wsjtx::dialFrequencyHz(dialMhz()), mode());

    QObject::connect(channel, &ReceiverChannel::sliceDecoded, bridge,
                     [this, channel](qint64 slot, const QList<Ft8Decode> &decodes) {
                         goodReceivers.record(channel->config(), decodes.size());
                         if (channels.value(readSetting(bridgeChannelKey, 0).toInt(), channels.value(0)) == channel)
                             bridge->sendSlotDecodes(slot, decodes);
                     },
                     Qt::QueuedConnection);
    QObject::connect(channel, &ReceiverChannel::slotDecoded, wsjtx,
                     [this, channel](qint64 slot, const QList<Ft8Decode> &decodes) {
                         wsjtx->sendSlotDecodes(channel->label(), slot, decodes);
                     },
                     Qt::QueuedConnection);
    QObject::connect(channel, &ReceiverChannel::decodingChanged, wsjtx,
                     [this, channel](bool decoding) { wsjtx->sendStatus(channel->label(), decoding); },
                     Qt::QueuedConnection);
    QObject::connect(channel, &ReceiverChannel::slotDecoded, decodeLog,
                     [this, dialMhz, mode](qint64 slot, const QList<Ft8Decode> &decodes) {
                         decodeLog->write(slot, decodes, dialMhz(), mode());
                     },
                     Qt::QueuedConnection);
    QObject::connect(channel, &ReceiverChannel::slotDecoded, pskReporter,
                     [this, dialMhz, mode](qint64 slot, const QList<Ft8Decode> &decodes) {
                         pskReporter->addSlot(slot, decodes, dialMhz(), mode());
                     },
                     Qt::QueuedConnection);
    QObject::connect(channel, &ReceiverChannel::slotDecoded, q,
                     [this, channel] { goodReceivers.record(channel->config(), channel->history().rows().size()); },
                     Qt::QueuedConnection);
    // A connection request settles the dial frequency of the decodes to come.
    QObject::connect(channel, &ReceiverChannel::stateChanged, wsjtx, [this, channel](LinkState state) {
        if (state == LinkState::Opening) {
            wsjtx->setClientDial(channel->label(), Wsjtx::dialFrequencyHz(channel->config().frequencyMhz));
            wsjtx->sendStatus(channel->label(), channel->decoding());
        }
    });
    // The client is named by the channel's band, which a new frequency changes.
    auto label = std::make_shared<QString>(channel->label());
    QObject::connect(channel, &ReceiverChannel::configChanged, wsjtx, [this, channel, label] {
        if (*label == channel->label())
            return;
        wsjtx->relabelClient(*label, channel->label(), Wsjtx::dialFrequencyHz(channel->config().frequencyMhz),
                             channel->config().mode);
        *label = channel->label();
    });
    QObject::connect(channel, &ReceiverChannel::destroyed, wsjtx, [this, label] { wsjtx->removeClient(*label); });
}

void EnginePrivate::startOutputs()
{
    bridge->setPort(profile.bridgePort);
    bridge->start();
    const WsjtxUdpSettings udp = WsjtxUdpSettings::read(openSettings());
    if (udp.enabled)
        openWsjtx(udp);
    pskReporter->start(PskReporterSettings::read(openSettings()));
}

void EnginePrivate::stopOutputs()
{
    bridge->stop();
    wsjtx->close();
    pskReporter->stop();
}

// The texts come from the settings file: they are shown as the peer-text
// rule shows them, never raw.
void EnginePrivate::openWsjtx(const WsjtxUdpSettings &settings)
{
    if (wsjtx->isOpen() || !wsjtx->open(settings))
        return;
    q->tell(QStringLiteral("WSJT-X UDP output to %1:%2 as \"%3\"")
                .arg(loggedSettingText(settings.address), QString::number(settings.port), loggedSettingText(settings.id)));
}



void EnginePrivate::clearOutputs()
{
    for (const ReceiverChannel *channel : qAsConst(channels))
        wsjtx->sendClear(channel->label());
}

BridgeServer *Engine::bridge() const
{
    return d->bridge;
}

WsjtxUdpOutput *Engine::wsjtxOutput() const
{
    return d->wsjtx;
}

PskReporterOutput *Engine::pskReporter() const
{
    return d->pskReporter;
}

DecodeLog *Engine::decodeLog() const
{
    return d->decodeLog;
}

void Engine::setDecodeLogEnabled(bool enabled)
{
    d->decodeLog->setEnabled(enabled);
    d->settings.store(decodeLogKey, enabled);
}

bool Engine::decodeLogEnabled() const
{
    return d->decodeLog->isEnabled();
}

int Engine::bridgeClientCount() const
{
    return d->bridge->clientCount();
}

void Engine::startBridge()
{
    d->bridge->setPort(d->profile.bridgePort);
    d->bridge->startCommand();
}

void Engine::stopBridge()
{
    d->bridge->stop();
}

void Engine::applyWsjtxUdpSettings(const WsjtxUdpSettings &settings)
{
    QSettings store = openSettings();
    settings.write(store);
    d->settings.tell(flushSettings(store));
    WsjtxUdpOutput *output = d->wsjtx;
    const bool open = output->isOpen();
    if (open && output->settings().sameStream(settings)) {
        if (!(output->settings() == settings))
            output->setCalls(settings.myCall, settings.myGrid);
        return;
    }
    if (open && !settings.enabled)
        tell(QStringLiteral("WSJT-X UDP output stopped"));
    output->close();
    if (settings.enabled)
        d->openWsjtx(settings);
}

void Engine::applyPskReporterSettings(const PskReporterSettings &settings)
{
    QSettings store = openSettings();
    settings.write(store);
    d->settings.tell(flushSettings(store));
    PskReporterOutput *output = d->pskReporter;
    if (output->isRunning() && output->settings() == settings)
        return;
    output->stop();
    output->start(settings);
    // The listener's call is the one jt9's a-priori decoding may use.
    DecodeSettings decode = d->decodeSettings;
    decode.myCall = settings.call.trimmed().toUpper();
    setDecodeSettings(decode);
}

bool Engine::setMyCall(const QString &call)
{
    const QString cleaned = call.trimmed().toUpper();
    if (!cleaned.isEmpty() && !isReceiverCall(cleaned))
        return false;
    PskReporterSettings settings = PskReporterSettings::read(openSettings());
    settings.call = cleaned;
    // Spotting without a call cannot go on.
    if (cleaned.isEmpty())
        settings.enabled = false;
    applyPskReporterSettings(settings);
    return true;
}
