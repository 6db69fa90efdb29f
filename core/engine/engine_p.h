#pragma once

#include "core/base/repeatedfailure.h"
#include "core/base/settingswriter.h"
#include "core/decode/decoderpool.h"
#include "core/engine/activitylog.h"
#include "core/engine/engine.h"
#include "core/engine/goodreceiverbook.h"
#include "core/engine/receiverseats.h"

#include <QHash>
#include <QPointer>

class EnginePrivate
{
public:
    explicit EnginePrivate(Engine *engine);

    // engine.cpp
    ReceiverChannel *addChannel(const ChannelConfig &config);
    void applyChannelSettings(ReceiverChannel *channel) const;
    // Starts the next waiting channel of each receiver whose channels are
    // all settled.
    void connectWaitingChannels();
    bool settled(const ReceiverChannel *channel) const;
    void recordSession(const ReceiverSession &session, qint64 endMs);
    // The channels on the receiver of one that reached its per-address limit.
    void stopSiblings(const ReceiverChannel *channel, const QString &text);
    void tell(const ReceiverChannel *channel, const QString &text) const;

    // engineprofile.cpp
    bool loadProfile(const QString &path, QString *error);
    void takeProfile(const QJsonObject &object, const QVector<ChannelConfig> &channels);
    bool writeProfile(const QString &path, QString *error);
    void saveDefaultProfile();
    void loadStartupProfile();
    void keepDamagedDefaultProfile();
    void readFrequencyFile();
    void writeFrequencyFile();
    QList<ChannelConfig> savedChannels() const;

    // engineoutputs.cpp
    void createOutputs();
    void subscribeOutputs(ReceiverChannel *channel);
    void startOutputs();
    void stopOutputs();
    void clearOutputs();
    void openWsjtx(const struct WsjtxUdpSettings &settings);

    Engine *q;
    bool isHeadless = false;
    SettingsWriter settings;
    DecoderPool decoder;
    GoodReceiverBook goodReceivers;
    ReceiverSeats seats;
    ActivityLog activityLog;
    QList<ReceiverChannel *> channels;
    // Channels asked to connect that wait for another on their receiver.
    QList<QPointer<ReceiverChannel>> waitingChannels;
    bool connectingByUser = false;

    Profile profile;
    QString profilePath;
    // The channels came from the command line: they are not saved.
    bool channelsGiven = false;
    bool startupProfileReading = false;
    // A damaged default profile that could not be copied aside: it is
    // never written over.
    bool defaultProfileHeld = false;
    RepeatedFailure profileSaves;

    DecodeSettings decodeSettings;
    bool autoReconnect = false;
    bool failover = false;

    BridgeServer *bridge = nullptr;
    WsjtxUdpOutput *wsjtx = nullptr;
    DecodeLog *decodeLog = nullptr;
    PskReporterOutput *pskReporter = nullptr;
};
