#pragma once

#include "core/engine/commandline.h"
#include "core/engine/receiverchannel.h"
#include "core/store/profile.h"

#include <QObject>

#include <memory>

class ActivityLog;
class BridgeServer;
class DecodeLog;
class GoodReceiverBook;
class PskReporterOutput;
class SettingsWriter;
class WsjtxUdpOutput;
class EnginePrivate;

// The program's work without a window: the channels, the decoder they
// share, the good receivers, the status log, the profile and the outputs
// (the local bridge, WSJT-X UDP, the decode log, PSK Reporter). A headless
// run is the engine alone; a windowed run shows a window over it.
class Engine : public QObject
{
    Q_OBJECT

public:
    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    // Loads the startup profile, then the command line's profile and
    // channels, starts the outputs and, when asked, connects. False with
    // the reason when the command line's profile cannot be loaded: nothing
    // is started then.
    bool start(const StartOptions &options, QString *failure);
    bool headless() const;

    // The channels, in their order; the first carries the local bridge.
    QList<ReceiverChannel *> channels() const;
    QList<ChannelConfig> channelConfigs() const;
    // Replaces the channel list; channels that stay as they were keep
    // their link, the others are ended.
    void setChannels(const QList<ChannelConfig> &channels);
    // Every enabled channel, as the user asked or automatically; channels
    // on one receiver start one after the other, each once the one before
    // has its stream or gave up, so that each sees the seats the others took.
    void connectChannels(bool byUser);
    // The receiver dialog's Apply and Connect: the list put in force and
    // kept in the default profile (the first frequency in the frequency
    // file), then every enabled channel connected as the user asked.
    void applyChannels(const QList<ChannelConfig> &channels);
    void disconnectChannels(bool announce);
    int connectedChannels() const;
    qint64 sessionDecodes() const;

    const Profile &profile() const;
    // The six settings beside the channels: the proxy serial, the decoder and the bridge port.
    void setProfileSettings(const Profile &profile);
    QString profilePath() const;
    bool openProfile(const QString &path, QString *error);
    bool saveProfile(const QString &path, QString *error);

    DecodeSettings decodeSettings() const;
    void setDecodeSettings(const DecodeSettings &settings);
    bool autoReconnect() const;
    bool failover() const;
    void setAutoReconnect(bool enabled);
    void setFailover(bool enabled);
    void setDecodeLogEnabled(bool enabled);
    bool decodeLogEnabled() const;

    // Looks for an installed jt9; false when there is none.
    bool findJt9();
    QString jt9Path() const;
    // A decoder the user chose; false with the reason when it is none.
    bool chooseJt9(const QString &path, QString *error);

    // Forgets every channel's decodes and tells the WSJT-X listeners.
    void clearDecodes();

    ActivityLog *activityLog() const;
    GoodReceiverBook *goodReceivers() const;
    SettingsWriter *settings() const;
    BridgeServer *bridge() const;
    WsjtxUdpOutput *wsjtxOutput() const;
    PskReporterOutput *pskReporter() const;
    DecodeLog *decodeLog() const;
    QString statusLogPath() const;
    int bridgeClientCount() const;
    void startBridge();
    void stopBridge();
    // The WSJT-X UDP and PSK Reporter settings, stored and put in force.
    void applyWsjtxUdpSettings(const struct WsjtxUdpSettings &settings);
    void applyPskReporterSettings(const struct PskReporterSettings &settings);
    // The listener's own call: PSK Reporter's receiver call and the one
    // jt9's a-priori decoding may use. False when it is not a call.
    bool setMyCall(const QString &call);

    // An activity line of the run.
    void tell(const QString &text);

Q_SIGNALS:
    void activity(const QString &line);
    void channelsChanged();
    void channelAdded(ReceiverChannel *channel);
    // Something the status line shows changed.
    void statusLineChanged();
    void statusLogChanged();
    void profileChanged();

private:
    friend class EnginePrivate;
    std::unique_ptr<EnginePrivate> d;
};
