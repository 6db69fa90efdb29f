#pragma once

#include "core/decode/decodelines.h"
#include "core/link/linkstate.h"
#include "core/link/receiverstatus.h"
#include "core/store/channelconfig.h"
#include "core/store/sessionrecord.h"

#include <QObject>
#include <QVector>

#include <memory>

class DecodeHistory;
class DecoderPool;
class GoodReceiverBook;
class ReceiverSeats;
class SettingsWriter;
class SlotTiming;
class ReceiverChannelPrivate;

// What the channels of one run share, owned by the engine.
struct ChannelServices
{
    DecoderPool *decoder = nullptr;
    GoodReceiverBook *goodReceivers = nullptr;
    SettingsWriter *settings = nullptr;
    ReceiverSeats *seats = nullptr;
    QString passwordsPath;
};

// How a channel decodes its slots; the engine sets it for every channel.
struct DecodeSettings
{
    int depth = 2;
    bool earlyDecodes = true;
    bool delayCorrection = true;
    // The listener's own call, for jt9's a-priori decoding; blank for none.
    QString myCall;
    QString captureFolder;
};

// The link's counters as they stand, for the window and the tests.
struct LinkCounters
{
    qint64 rxFrames = 0;
    qint64 rxBytes = 0;
    qint64 sndFrames = 0;
    qint64 otherFrames = 0;
    int lastFrameSize = 0;
    QString endpointPath;
};

// One receiver tuned to one dial frequency and mode: its link (the status
// look, the endpoint probe, the SND intake, refusals and kicks), its
// reconnection, its session, its slot capture and decodes, and the decode
// history of the newest periods. It tells what happens only through its
// signals; the engine and the windows subscribe to them.
class ReceiverChannel : public QObject
{
    Q_OBJECT

public:
    ReceiverChannel(const ChannelConfig &config, const ChannelServices &services, QObject *parent = nullptr);
    ~ReceiverChannel() override;

    const ChannelConfig &config() const;
    // A new receiver, frequency or mode; a link that is up is ended first.
    void setConfig(const ChannelConfig &config);
    QString label() const;

    void setDecodeSettings(const DecodeSettings &settings);
    // Automatic reconnection and fail-over to the next good receiver.
    void setReconnection(bool automatic, bool failover);

    // The user's own request: it overrides and clears the receiver's stop.
    void connectByUserRequest();
    // An automatic connection: not to a receiver whose stop holds.
    void connectAutomatically();
    // Ends the link, its session recorded; announce tells the user.
    void disconnectReceiver(bool announce);

    LinkState state() const;
    bool streaming() const;
    bool probing() const;
    // What the receiver dialog and the status line say of the link.
    QString statusText() const;
    // Why the receiver refused or ended the last connection; empty otherwise.
    QString refusalText() const;
    const ReceiverStatus &receiverStatus() const;
    LinkCounters counters() const;
    // Where the link reaches the receiver after redirects.
    QString linkHost() const;
    int linkPort() const;
    bool reconnectPlanned() const;
    int reconnectAttempts() const;
    // True when nothing is under way towards the receiver: no attempt
    // running or planned, no status request, no socket.
    bool atRest() const;

    // The session of the stream that is up, if one is.
    std::optional<ReceiverSession> session() const;

    // Records decoded elsewhere (a recording played back, a test), taken as
    // if this channel's decoder had found them: a slice's go out as a
    // slice's, a slot's update the history and go out as a finished slot's.
    void deliverSlice(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    void deliverSlot(qint64 slotStartMs, const QList<Ft8Decode> &decodes);

    const DecodeHistory &history() const;
    void clearHistory();
    // True while one of its slots is out for decoding.
    bool decoding() const;
    const SlotTiming &slotTiming() const;

Q_SIGNALS:
    void stateChanged(LinkState state);
    void statusTextChanged(const QString &text);
    void receiverStatusChanged(const ReceiverStatus &status);
    // A channel on a receiver that is full waits: it tells why.
    void waiting(const QString &reason);
    // One decode slice's records not delivered before for their slot.
    void sliceDecoded(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    // A slot's decode pass finished, the history updated: its records not
    // delivered before, in slot order.
    void slotDecoded(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    void decodingChanged(bool decoding);
    void historyChanged();
    void audioConverted(const QVector<qint16> &samples, qint64 firstIndex);
    void activity(const QString &text);
    void sessionStarted(const ReceiverSession &session);
    void sessionDecodesChanged(qint64 decodes);
    void sessionEnded(const ReceiverSession &session, qint64 endMs);
    // The receiver's per-address limit: every channel on it must stop.
    void addressLimitReached(const QString &text);
    void captureFailed(const QString &reason);
    // Fail-over moved the channel to another receiver.
    void configChanged(const ChannelConfig &config);

private:
    friend class ReceiverChannelPrivate;
    std::unique_ptr<ReceiverChannelPrivate> d;
};
