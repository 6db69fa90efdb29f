#pragma once

#include "core/decode/decodelines.h"
#include "core/outputs/sentdecodes.h"
#include "core/outputs/statustext.h"

#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The local WSJT bridge: a TCP server on 127.0.0.1 that greets each client
// with the ready line and then writes every new decode to it as one remote
// line. It never acts on what a client sends. The sent decodes and the last
// output are kept across stops and starts.
class BridgeServer : public QObject
{
    Q_OBJECT

public:
    explicit BridgeServer(QObject *parent = nullptr);
    // Stops, with its activity line.
    ~BridgeServer() override;

    // The port of the next start; a port out of 1..65535 becomes 27777 then.
    void setPort(int port);
    int port() const;

    // Listens, or tells why it cannot; a running server only says so.
    void start();
    // The Start command: start, then keep its outcome as the last error
    // the status shows (empty when listening).
    void startCommand();
    // Drops every client without a line for each, closes the server and
    // says so, also when nothing was running.
    void stop();

    bool isListening() const;
    int clientCount() const;
    QString lastError() const;
    // When the last slice with decodes was handled while a client was
    // attached (ms since the epoch, 0 before any), and how many lines it had.
    qint64 lastOutputMs() const;
    int lastOutputCount() const;
    // What the status window and the attachment test show.
    BridgeState state() const;

    // One slice's decodes of the slot that starts then: each decode not yet
    // sent for that slot goes to every connected client. Without a client
    // nothing is remembered, so a client that comes later gets the decodes
    // reported again after it.
    void sendSlotDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes);

Q_SIGNALS:
    void activity(const QString &text);
    // Listening began or ended, or a client came or went.
    void stateChanged();

private:
    void takeConnections();
    void discardInput(QTcpSocket *socket, qint64 &received);
    void dropClient(QTcpSocket *socket);
    void sendDecodes(const QString &label, const QList<Ft8Decode> &decodes);

    int listenPort = 27777;
    QTcpServer *server = nullptr;
    QList<QTcpSocket *> clients;
    QString error;
    qint64 outputMs = 0;
    int outputCount = 0;
    SentDecodeTable sent;
};
