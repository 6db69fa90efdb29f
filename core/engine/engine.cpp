#include "core/engine/engine.h"

#include "core/base/clock.h"
#include "core/base/settingsstore.h"
#include "core/base/statusline.h"
#include "core/decode/delaycorrection.h"
#include "core/decode/slot.h"
#include "core/engine/engine_p.h"
#include "core/outputs/psksettings.h"
#include "core/store/datapaths.h"
#include "core/store/statuslogfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

const QString autoReconnectKey = QStringLiteral("receiver/autoReconnect");
const QString failoverKey = QStringLiteral("receiver/failover");

DecodeSettings storedDecodeSettings()
{
    DecodeSettings settings;
    settings.depth = decodeDepthFromSetting(readSetting(QStringLiteral("decoder/depth"), 2));
    settings.delayCorrection = delayCorrectionFromSetting(readSetting(QStringLiteral("decoder/delayCorrection"), true));
    settings.earlyDecodes = readSetting(QStringLiteral("decoder/earlyDecodes"), true).toBool();
    settings.myCall = PskReporterSettings::read(openSettings()).call.trimmed().toUpper();
    settings.captureFolder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../capture"));
    return settings;
}

} // namespace

EnginePrivate::EnginePrivate(Engine *engine)
    : q(engine), decoder(DecoderPool::defaultProcesses()), goodReceivers(DataPaths::goodReceivers(), &settings)
{
}

ReceiverChannel *EnginePrivate::addChannel(const ChannelConfig &config)
{
    const ChannelServices services{&decoder, &goodReceivers, &settings, &seats, DataPaths::receiverPasswords()};
    auto *channel = new ReceiverChannel(config, services, q);
    applyChannelSettings(channel);
    QObject::connect(channel, &ReceiverChannel::activity, q,
                     [this, channel](const QString &text) { tell(channel, text); });
    QObject::connect(channel, &ReceiverChannel::sessionEnded, q, [this](const ReceiverSession &session, qint64 endMs) {
        recordSession(session, endMs);
    });
    QObject::connect(channel, &ReceiverChannel::addressLimitReached, q,
                     [this, channel](const QString &text) { stopSiblings(channel, text); });
    QObject::connect(channel, &ReceiverChannel::stateChanged, q, [this] {
        connectWaitingChannels();
        Q_EMIT q->statusLineChanged();
    });
    QObject::connect(channel, &ReceiverChannel::sessionDecodesChanged, q, &Engine::statusLineChanged);
    QObject::connect(channel, &ReceiverChannel::sessionStarted, q, &Engine::statusLineChanged);
    QObject::connect(channel, &ReceiverChannel::configChanged, q, [this] {
        if (!channelsGiven && !startupProfileReading)
            saveDefaultProfile();
    });
    channels << channel;
    subscribeOutputs(channel);
    Q_EMIT q->channelAdded(channel);
    return channel;
}

void EnginePrivate::applyChannelSettings(ReceiverChannel *channel) const
{
    channel->setDecodeSettings(decodeSettings);
    channel->setReconnection(autoReconnect, failover);
}

bool EnginePrivate::settled(const ReceiverChannel *channel) const
{
    return !channel->probing() || channel->streaming();
}

void EnginePrivate::connectWaitingChannels()
{
    for (int i = 0; i < waitingChannels.size();) {
        ReceiverChannel *next = waitingChannels.at(i);
        if (!next) {
            waitingChannels.removeAt(i);
            continue;
        }
        const QString key = next->config().receiverKey();
        const bool busy = std::any_of(channels.cbegin(), channels.cend(), [&](const ReceiverChannel *other) {
            return other != next && other->config().receiverKey() == key && !settled(other);
        });
        if (busy) {
            ++i;
            continue;
        }
        waitingChannels.removeAt(i);
        if (connectingByUser)
            next->connectByUserRequest();
        else
            next->connectAutomatically();
        // The next one of this receiver waits for this one now.
        if (next->probing())
            i = 0;
    }
}

void EnginePrivate::recordSession(const ReceiverSession &session, qint64 endMs)
{
    for (const QString &line : StatusLogFile::addSession(DataPaths::statusLog(), session, endMs))
        q->tell(line);
    Q_EMIT q->statusLogChanged();
    Q_EMIT q->statusLineChanged();
}

void EnginePrivate::stopSiblings(const ReceiverChannel *channel, const QString &text)
{
    const QString key = channel->config().receiverKey();
    waitingChannels.erase(std::remove_if(waitingChannels.begin(), waitingChannels.end(),
                                         [&](const QPointer<ReceiverChannel> &waiting) {
                                             return !waiting || waiting->config().receiverKey() == key;
                                         }),
                          waitingChannels.end());
    for (ReceiverChannel *other : qAsConst(channels)) {
        if (other == channel || other->config().receiverKey() != key || other->state() == LinkState::Idle)
            continue;
        tell(other, QStringLiteral("Stopped: %1 (it counts every channel from this address).").arg(text));
        other->disconnectReceiver(false);
    }
}

void EnginePrivate::tell(const ReceiverChannel *channel, const QString &text) const
{
    if (channels.size() > 1)
        q->tell(QStringLiteral("[%1] %2").arg(channel->label(), text));
    else
        q->tell(text);
}

Engine::Engine(QObject *parent) : QObject(parent), d(std::make_unique<EnginePrivate>(this))
{
    connect(&d->settings, &SettingsWriter::activity, this, &Engine::tell);
    connect(&d->goodReceivers, &GoodReceiverBook::activity, this, &Engine::tell);
    d->createOutputs();
}

Engine::~Engine()
{
    d->waitingChannels.clear();
    for (ReceiverChannel *channel : qAsConst(d->channels))
        channel->disconnectReceiver(false);
    d->stopOutputs();
    qDeleteAll(d->channels);
    d->channels.clear();
}

bool Engine::start(const StartOptions &options, QString *failure)
{
    d->isHeadless = options.headless;
    d->decodeSettings = storedDecodeSettings();
    // A service reconnects whatever the setting says, without changing it.
    d->autoReconnect = options.headless || readSetting(autoReconnectKey, false).toBool();
    d->failover = readSetting(failoverKey, false).toBool();
    d->loadStartupProfile();
    if (!options.profilePath.isEmpty()) {
        QString reason;
        if (!d->loadProfile(options.profilePath, &reason)) {
            if (failure)
                *failure = QStringLiteral("Could not load the profile %1: %2").arg(options.profilePath, reason);
            return false;
        }
        d->profilePath = options.profilePath;
        tell(QStringLiteral("Profile opened: %1").arg(d->profilePath));
    }
    if (!options.channels.isEmpty()) {
        d->channelsGiven = true;
        setChannels(options.channels);
    }
    QTimer::singleShot(0, this, [this] { findJt9(); });
    d->startOutputs();
    if (options.connect)
        QTimer::singleShot(0, this, [this] { connectChannels(false); });
    return true;
}

bool Engine::headless() const
{
    return d->isHeadless;
}

QList<ReceiverChannel *> Engine::channels() const
{
    return d->channels;
}

QList<ChannelConfig> Engine::channelConfigs() const
{
    QList<ChannelConfig> configs;
    for (const ReceiverChannel *channel : qAsConst(d->channels))
        configs << channel->config();
    return configs;
}

void Engine::setChannels(const QList<ChannelConfig> &configs)
{
    // A channel list of the same length keeps its channels, each taking its
    // new settings; only a changed channel ends its link.
    while (d->channels.size() > configs.size()) {
        ReceiverChannel *gone = d->channels.takeLast();
        gone->disconnectReceiver(false);
        delete gone;
    }
    for (int i = 0; i < configs.size(); ++i) {
        if (i < d->channels.size())
            d->channels.at(i)->setConfig(configs.at(i));
        else
            d->addChannel(configs.at(i));
    }
    Q_EMIT channelsChanged();
    Q_EMIT statusLineChanged();
}

void Engine::connectChannels(bool byUser)
{
    d->connectingByUser = byUser;
    d->waitingChannels.clear();
    for (ReceiverChannel *channel : qAsConst(d->channels)) {
        if (channel->config().enabled)
            d->waitingChannels << channel;
        else
            channel->disconnectReceiver(false);
    }
    d->connectWaitingChannels();
}

void Engine::applyChannels(const QList<ChannelConfig> &channels)
{
    // The user's own list replaces the command line's for this run.
    d->channelsGiven = false;
    setChannels(channels);
    d->saveDefaultProfile();
    d->writeFrequencyFile();
    connectChannels(true);
}

void Engine::disconnectChannels(bool announce)
{
    d->waitingChannels.clear();
    for (ReceiverChannel *channel : qAsConst(d->channels))
        channel->disconnectReceiver(announce);
}

int Engine::connectedChannels() const
{
    return int(std::count_if(d->channels.cbegin(), d->channels.cend(),
                             [](const ReceiverChannel *channel) { return channel->streaming(); }));
}

qint64 Engine::sessionDecodes() const
{
    qint64 decodes = 0;
    for (const ReceiverChannel *channel : qAsConst(d->channels)) {
        if (const auto session = channel->session())
            decodes += session->decodes;
    }
    return decodes;
}

DecodeSettings Engine::decodeSettings() const
{
    return d->decodeSettings;
}

void Engine::setDecodeSettings(const DecodeSettings &settings)
{
    const DecodeSettings before = d->decodeSettings;
    d->decodeSettings = settings;
    if (settings.depth != before.depth)
        d->settings.store(QStringLiteral("decoder/depth"), settings.depth);
    if (settings.delayCorrection != before.delayCorrection)
        d->settings.store(QStringLiteral("decoder/delayCorrection"), settings.delayCorrection);
    if (settings.earlyDecodes != before.earlyDecodes)
        d->settings.store(QStringLiteral("decoder/earlyDecodes"), settings.earlyDecodes);
    for (ReceiverChannel *channel : qAsConst(d->channels))
        channel->setDecodeSettings(settings);
}

bool Engine::autoReconnect() const
{
    return d->autoReconnect;
}

bool Engine::failover() const
{
    return d->failover;
}

void Engine::setAutoReconnect(bool enabled)
{
    d->autoReconnect = enabled;
    d->settings.store(autoReconnectKey, enabled);
    for (ReceiverChannel *channel : qAsConst(d->channels))
        d->applyChannelSettings(channel);
}

void Engine::setFailover(bool enabled)
{
    d->failover = enabled;
    d->settings.store(failoverKey, enabled);
    for (ReceiverChannel *channel : qAsConst(d->channels))
        d->applyChannelSettings(channel);
}

void Engine::clearDecodes()
{
    for (ReceiverChannel *channel : qAsConst(d->channels))
        channel->clearHistory();
    d->clearOutputs();
}

ActivityLog *Engine::activityLog() const
{
    return &d->activityLog;
}

GoodReceiverBook *Engine::goodReceivers() const
{
    return &d->goodReceivers;
}

SettingsWriter *Engine::settings() const
{
    return &d->settings;
}

QString Engine::statusLogPath() const
{
    return DataPaths::statusLog();
}

void Engine::tell(const QString &text)
{
    qInfo().noquote() << activityLine(Clock::now(), text);
    d->activityLog.add(Clock::nowMs(), text);
    Q_EMIT activity(text);
}
