#pragma once

#include "core/base/repeatedfailure.h"
#include "core/decode/decodehistory.h"
#include "core/decode/decoderpool.h"
#include "core/decode/slotcapture.h"
#include "core/decode/slotdecodes.h"
#include "core/engine/receiverchannel.h"
#include "core/link/framelog.h"
#include "core/link/reconnectpolicy.h"
#include "core/link/statusanswer.h"
#include "core/store/passwordstore.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

// The channel's state and its work, in the files named above each group.
class ReceiverChannelPrivate
{
public:
    ReceiverChannelPrivate(ReceiverChannel *channel, const ChannelConfig &config, const ChannelServices &services);
    ~ReceiverChannelPrivate();

    void tell(const QString &text) const;
    void showStatus(const QString &text = QString());
    QString currentStatusText() const;

    // channellink.cpp
    void connectReceiver();
    void lookAtLinkReceiver();
    void disconnectReceiver(bool announce);
    void probeNextEndpoint();
    void onProbeTimeout();
    void onSocketConnected(QWebSocket *socket);
    void sendReceiverCommands(QWebSocket *socket);
    void onSocketError(QWebSocket *socket);
    void onSocketDisconnected(QWebSocket *socket);
    void endVerifiedStream(QWebSocket *socket, LinkFault fault);
    // A refusal or kick ends the attempt at once with its text: the socket
    // is closed by us, a session with audio is recorded, no path follows;
    // the cause decides whether the program tries again.
    void endRefusedAttempt(const QString &text, const LinkEnd &cause);
    // Ends the attempt with the text, without planning the next one.
    void endAttempt(const QString &text);
    // Follows a full receiver's "redirect=" to the receiver it names, once
    // per connection request.
    void followNamedReceiver(const QString &refusal, const QString &url);
    void dropSocket(QWebSocket *socket);
    void resetLinkCounters();
    // The one place the link's state changes.
    void takeLinkEvent(LinkEvent event);

    // channelintake.cpp
    void onBinaryFrame(QWebSocket *socket, const QByteArray &message);
    void onTextFrame(QWebSocket *socket, const QString &text);
    void feedCapture(const QByteArray &sndFrame);
    // A line about one frame, within the flood limit; also tells what the
    // limit held back, once a minute. An empty line only does the latter.
    void logReceiverFrame(const QString &line);
    void tellHeldFrames(qint64 nowMs);
    void takeReceiverMessage(const QByteArray &message);
    void writeSndEvidence();

    // channelstatus.cpp
    void fetchReceiverStatus();
    void onStatusAnswer(QNetworkReply *reply);
    void dropStatusRequest();
    void takeReceiverStatus(const ReceiverStatus &status);
    // Whether this channel may take one more of the receiver's channels.
    bool seatFree(const ReceiverStatus &status);
    bool frequencyTunable(const ReceiverStatus &status);

    // channelreconnect.cpp
    void planReconnect(const LinkEnd &cause);
    void scheduleReconnect(int waitMs);
    // The next attempt as the cause's policy waits, whether or not
    // reconnection is on: for a channel that was asked to connect.
    void retryLater(const LinkEnd &cause);
    bool cancelReconnect();
    void reconnectNow();
    bool moveToNextGoodReceiver();
    void keepReceiverStop(Refusal cause);
    bool mayConnectAutomatically();
    void connectByUserRequest();

    // channeldecodes.cpp
    void connectCapture();
    void submitSlot(qint64 slotStartMs, const QByteArray &audio, bool early);
    void takeSlice(qint64 slotStartMs, bool early, const QStringList &lines);
    void takeDroppedPass(qint64 slotStartMs, bool early);
    void deliverPasses(const QList<FinishedPass> &passes);
    void tellDecoding();
    void resetDecoding();

    // channelsession.cpp
    void beginSession();
    void endSession();

    ReceiverChannel *q;
    ChannelConfig config;
    ChannelServices services;
    DecodeSettings decodeSettings;

    SlotCapture capture;
    DecoderQueue decoderQueue;
    // The channels of a run share the capture folder, and a slot's work
    // folders are named by the slot alone: two channels decoding the same
    // slot would write, run and remove them in each other's way. Each
    // channel works in a folder of its own there.
    const QString workFolderName;
    SlotDecodes slotDecodes;
    DecodeHistory history;
    bool wasDecoding = false;

    // The link.
    QWebSocket *socket = nullptr;
    QTimer probeTimer;
    QTimer frameLogTimer;
    QStringList endpointPaths;
    int endpointIndex = 0;
    QString endpointPath;
    LinkState linkState = LinkState::Idle;
    bool isProbing = false;
    bool sndVerified = false;
    LinkCounters counts;
    qint64 lastKeepaliveMs = 0;
    FrameLogLimit frameLogLimit;
    LinkFault lastLinkFault = LinkFault::NoAnswer;
    // The socket's last error in this attempt, the cause the user is told.
    std::optional<QAbstractSocket::SocketError> lastSocketError;
    QString evidencePath;
    RepeatedFailure evidenceWrites;
    RepeatedFailure evidenceCommits;
    QString linkHostName;
    int linkPortNumber = 0;
    QNetworkAccessManager *statusNetwork = nullptr;
    QNetworkReply *statusReply = nullptr;
    int statusRedirects = 0;
    ReceiverStatus receiverStatus;
    // The receiver let the client in (badp=0): a later too_busy is its app limit.
    bool receiverAdmitted = false;
    bool namedReceiverFollowed = false;
    QString refusal;
    ReceiverPasswords passwords;
    QString passwordsKey;
    bool captureFailing = false;

    // Reconnection.
    bool autoReconnect = false;
    bool failover = false;
    QTimer reconnectTimer;
    qint64 reconnectDueMs = 0;
    int attempts = 0;
    // Why the last link ended, for the countdown to the next attempt.
    LinkEnd lastEnd;
    QTimer countdownTimer;
    // How long the stream that just ended had delivered audio.
    qint64 streamedMs = 0;
    // Keys of receivers that refused for good in this run.
    QStringList refusedReceivers;

    // The session of the stream that is up.
    std::optional<ReceiverSession> activeSession;
};
