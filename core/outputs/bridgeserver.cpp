#include "core/outputs/bridgeserver.h"

#include "core/base/clock.h"
#include "core/base/peertext.h"
#include "core/decode/slot.h"
#include "core/outputs/decodefields.h"
#include "core/outputs/listenport.h"
#include "core/outputs/remoteline.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

namespace {

// The line protocol is one-way; a client that sends more than this is not a
// WSJT program talking to the bridge.
constexpr qint64 clientInputLimit = 64 * 1024;

// "address:port" of a client, as its lines name it. The address comes from
// the peer's side of the connection, so it is shown as peer text.
QString clientName(const QTcpSocket *socket)
{
    return safePeerText(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()));
}

// Writes the line to every connected client; true when at least one took it.
// Sockets still connecting or already closing are passed over.
bool writeToConnectedClients(const QList<QTcpSocket *> &clients, const QByteArray &line)
{
    bool taken = false;
    for (QTcpSocket *socket : clients) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        if (socket->write(line) > 0) {
            socket->flush();
            taken = true;
        }
    }
    return taken;
}

} // namespace

BridgeServer::BridgeServer(QObject *parent) : QObject(parent)
{
}

BridgeServer::~BridgeServer()
{
    stop();
}

void BridgeServer::setPort(int port)
{
    listenPort = port;
}

int BridgeServer::port() const
{
    return listenPort;
}

void BridgeServer::start()
{
    if (isListening()) {
        Q_EMIT activity(QStringLiteral("Local WSJT bridge already listening on 127.0.0.1:%1.").arg(listenPort));
        return;
    }
    if (server) {
        server->deleteLater();
        server = nullptr;
    }
    listenPort = bridgeListenPort(listenPort);
    server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, [this] { takeConnections(); });
    if (!server->listen(QHostAddress::LocalHost, quint16(listenPort))) {
        Q_EMIT activity(QStringLiteral("Local WSJT bridge failed on 127.0.0.1:%1: %2")
                            .arg(QString::number(listenPort), server->errorString()));
        server->deleteLater();
        server = nullptr;
        return;
    }
    Q_EMIT activity(QStringLiteral("Local WSJT bridge listening on 127.0.0.1:%1.").arg(listenPort));
    Q_EMIT stateChanged();
}

void BridgeServer::startCommand()
{
    start();
    if (isListening())
        error.clear();
    else if (server)
        error = server->errorString();
    else
        error = QStringLiteral("Bridge failed to start");
    Q_EMIT stateChanged();
}

void BridgeServer::stop()
{
    const QList<QTcpSocket *> dropped = std::exchange(clients, {});
    for (QTcpSocket *socket : dropped) {
        if (!socket)
            continue;
        // Dropped here on purpose: no "client disconnected" line for each one.
        socket->disconnect(this);
        socket->disconnectFromHost();
        socket->close();
        socket->deleteLater();
    }
    if (server) {
        server->close();
        server->deleteLater();
        server = nullptr;
    }
    Q_EMIT activity(QStringLiteral("Local WSJT bridge stopped."));
    Q_EMIT stateChanged();
}

bool BridgeServer::isListening() const
{
    return server && server->isListening();
}

int BridgeServer::clientCount() const
{
    return clients.size();
}

QString BridgeServer::lastError() const
{
    return error;
}

qint64 BridgeServer::lastOutputMs() const
{
    return outputMs;
}

int BridgeServer::lastOutputCount() const
{
    return outputCount;
}

BridgeState BridgeServer::state() const
{
    return BridgeState{isListening(), listenPort, clientCount(), outputMs, outputCount, error};
}

void BridgeServer::sendSlotDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    sendDecodes(slotLabel(slotStartMs), decodes);
    // The count is the slice's lines, also those not written again.
    if (!decodes.isEmpty() && !clients.isEmpty()) {
        outputMs = Clock::nowMs();
        outputCount = decodes.size();
    }
}

void BridgeServer::takeConnections()
{
    if (!server)
        return;
    while (server->hasPendingConnections()) {
        QTcpSocket *socket = server->nextPendingConnection();
        if (!socket)
            continue;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        clients.append(socket);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropClient(socket); });
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, received = qint64(0)]() mutable { discardInput(socket, received); });
        socket->write(bridgeReadyLine());
        socket->flush();
        Q_EMIT activity(QStringLiteral("WSJT bridge client connected: %1").arg(clientName(socket)));
    }
    Q_EMIT stateChanged();
}

void BridgeServer::discardInput(QTcpSocket *socket, qint64 &received)
{
    // Read only so that it cannot pile up in memory.
    received += socket->skip(socket->bytesAvailable());
    if (received <= clientInputLimit || socket->state() != QAbstractSocket::ConnectedState)
        return;
    Q_EMIT activity(QStringLiteral("WSJT bridge client %1 sent more than 64 KiB and was disconnected.")
                        .arg(clientName(socket)));
    socket->abort();
}

void BridgeServer::dropClient(QTcpSocket *socket)
{
    clients.removeAll(socket);
    socket->deleteLater();
    Q_EMIT activity(QStringLiteral("WSJT bridge client disconnected; %1 client(s) remain.").arg(clients.size()));
    Q_EMIT stateChanged();
}

void BridgeServer::sendDecodes(const QString &label, const QList<Ft8Decode> &decodes)
{
    if (decodes.isEmpty() || clients.isEmpty())
        return;
    const qint64 now = Clock::nowMs();
    sent.prune(now);
    const QList<QTcpSocket *> receivers = clients;
    for (const RemoteDecode &decode : bridgeDecodes(label, decodes)) {
        const QString key = sentKey(decode);
        if (sent.contains(key))
            continue;
        if (writeToConnectedClients(receivers, remoteLine(decode)))
            sent.remember(key, now);
    }
}
