#pragma once

#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxsettings.h"
#include "core/decode/decodelines.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <optional>

// Sends the WSJT-X UDP messages to one listener from one socket and reads
// the listener's replies on that same socket, since a WSJT-X server answers
// to the address and port a client sends from. It subscribes to the
// capture's decodes for the whole run and sends only while a stream is open.
class WsjtxUdpOutput : public QObject
{
public:
    using LogFunction = std::function<void(const QString &text)>;

    // dialFrequencyHz tells the dial frequency each Status reports.
    WsjtxUdpOutput(const QString &revision, LogFunction log, std::function<quint64()> dialFrequencyHz,
                   QObject *parent = nullptr);
    // Closes the stream if it is still open.
    ~WsjtxUdpOutput() override;

    // Opens a stream to the listener of the settings with a Heartbeat,
    // repeated every heartbeat interval. On failure it logs one line and
    // stays closed; an open stream stays as it is.
    bool open(const WsjtxUdpSettings &settings);
    // Sends Close and stops sending; nothing happens when already closed.
    void close();
    bool isOpen() const;

    const WsjtxUdpSettings &settings() const;
    // A change of call or grid for the next Status; the stream stays as it is.
    void setCalls(const QString &myCall, const QString &myGrid);
    quint32 schema() const;

    void sendStatus(bool decoding);
    void sendDecode(const Wsjtx::Decode &decode);
    void sendClear();

    // A slot's decodes as they are shown, each sent as new.
    void sendSlotDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes);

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
    std::function<quint64()> dialFrequencyHz;
    QHostAddress destination;
    quint32 currentSchema = Wsjtx::initialSchema;
    bool sending = false;
    // A failing send is logged once, not for every datagram.
    bool sendFailing = false;
    QUdpSocket socket;
    QTimer heartbeatTimer;
    std::optional<qint64> lastReplayMs;
};
