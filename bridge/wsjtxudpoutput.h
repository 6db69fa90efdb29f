#pragma once

#include "bridge/wsjtxmessage.h"
#include "bridge/wsjtxsettings.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <optional>

// Sends the WSJT-X UDP messages to one listener from one socket and reads
// the listener's replies on that same socket, since a WSJT-X server answers
// to the address and port a client sends from.
class WsjtxUdpOutput : public QObject
{
public:
    using LogFunction = std::function<void(const QString &text)>;

    WsjtxUdpOutput(const WsjtxUdpSettings &settings, const QString &revision, LogFunction log,
                   QObject *parent = nullptr);
    // Closes the stream if it is still open.
    ~WsjtxUdpOutput() override;

    // Opens the stream with a Heartbeat, repeated every 15 s. On failure it
    // logs one line and stays closed.
    bool open();
    // Sends Close and stops sending; nothing happens when already closed.
    void close();
    bool isOpen() const;

    const WsjtxUdpSettings &settings() const;
    // A change of call or grid for the next Status; the stream stays as it is.
    void setCalls(const QString &myCall, const QString &myGrid);
    quint32 schema() const;

    void sendStatus(quint64 dialFrequencyHz, bool decoding);
    void sendDecode(const Wsjtx::Decode &decode);
    void sendClear();

    // Called when the listener asks for the decodes again.
    std::function<void()> onReplay;

private:
    void sendHeartbeat();
    void send(const QByteArray &datagram);
    void readReplies();
    // True when the last Replay answered is at least a second ago.
    bool replayDue();

    WsjtxUdpSettings config;
    QString revision;
    LogFunction log;
    QHostAddress destination;
    quint32 currentSchema = Wsjtx::initialSchema;
    bool sending = false;
    // A failing send is logged once, not for every datagram.
    bool sendFailing = false;
    QUdpSocket socket;
    QTimer heartbeatTimer;
    std::optional<qint64> lastReplayMs;
};
