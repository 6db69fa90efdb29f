#pragma once

#include "core/decode/decodelines.h"
#include "core/base/mode.h"
#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxsettings.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <optional>

// Sends the WSJT-X UDP messages of every channel to one listener from one
// socket and reads the listener's replies on that same socket, since a
// WSJT-X server answers to the address and port a client sends from. Each
// channel is a client of its own, as several WSJT-X instances are: its own
// id, Status, Heartbeat, schema and Close. Clients are kept while the
// stream is closed, so opening it again tells each of them anew.
class WsjtxUdpOutput : public QObject
{
    Q_OBJECT

public:
    explicit WsjtxUdpOutput(const QString &revision, QObject *parent = nullptr);
    // Closes the stream if it is still open.
    ~WsjtxUdpOutput() override;

    // Opens a stream to the listener of the settings: every client sends a
    // Heartbeat, repeated every heartbeat interval, and its Status. A host
    // name is looked up first; the stream counts as open meanwhile. On
    // failure it tells one activity line and stays closed; an open stream
    // stays as it is.
    bool open(const WsjtxUdpSettings &settings);
    // Every client sends Close and sending stops; nothing happens when
    // already closed.
    void close();
    bool isOpen() const;

    const WsjtxUdpSettings &settings() const;
    // A change of call or grid, told by every client's Status at once; the
    // stream stays as it is.
    void setCalls(const QString &myCall, const QString &myGrid);

    // A channel's client, named by a label such as "20m". With one client
    // its id is the configured id; with more, the id and the label. A client
    // whose id changes so closes under the old id and starts under the new
    // one. A label already there or not there changes nothing.
    void addClient(const QString &label, quint64 dialHz, Mode mode);
    void removeClient(const QString &label);
    // A client's new label, dial and mode, as when its channel is retuned.
    // Listeners see a new instance only when its id changes.
    void relabelClient(const QString &label, const QString &newLabel, quint64 dialHz, Mode mode);
    // Told to the listener by a Status at once.
    void setClientDial(const QString &label, quint64 dialHz);
    QStringList clientLabels() const;
    // The id the client sends under; empty for a label that is no client.
    QString clientId(const QString &label) const;
    // The schema the client writes in; 0 for a label that is no client.
    quint32 schema(const QString &label) const;

    void sendStatus(const QString &label, bool decoding);
    void sendDecode(const QString &label, const Wsjtx::Decode &decode);
    void sendClear(const QString &label);
    // A slot's decodes as they are shown, each sent as new in the client's mode.
    void sendSlotDecodes(const QString &label, qint64 slotStartMs, const QList<Ft8Decode> &decodes);

Q_SIGNALS:
    void activity(const QString &text);
    // The listener asked this client for its decodes again, at most once a
    // second; answered with sendDecode(label, ...) of the decodes as not new.
    void replayRequested(const QString &label);

private:
    struct Client
    {
        QString label;
        QString id;
        quint64 dialHz = 0;
        Mode mode = Mode::Ft8;
        bool decoding = false;
        quint32 schema = Wsjtx::initialSchema;
        // WSJT-X sends no datagram identical to the last one it sent.
        QByteArray lastSent;
        std::optional<qint64> lastReplayMs;
    };

    bool startSending(const QHostAddress &address);
    int indexOf(const QString &label) const;
    Client *find(const QString &label);
    const Client *find(const QString &label) const;
    QString idFor(const QString &label) const;
    void renameClients();
    void startClient(Client &client);
    void sendClientStatus(Client &client);
    void sendHeartbeats();
    void send(Client &client, const QByteArray &datagram, bool duplicateAllowed = false);
    void readReplies();
    void take(const Wsjtx::Incoming &message);
    void takeFor(Client &client, const Wsjtx::Incoming &message);

    WsjtxUdpSettings config;
    QString revision;
    QList<Client> clients;
    QHostAddress destination;
    bool sending = false;
    int lookupId = -1;
    // A failing send is told once, not for every datagram.
    bool sendFailing = false;
    QUdpSocket socket;
    QTimer heartbeatTimer;
};
