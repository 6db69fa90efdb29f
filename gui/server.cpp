#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/peertext.h"
#include "core/outputs/decodefields.h"
#include "core/outputs/listenport.h"
#include "core/outputs/remoteline.h"
#include "core/outputs/sentdecodes.h"
#include "core/decode/slot.h"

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

// Kept for the whole run, across stops and starts of the bridge, so that a
// restart does not resend what the clients of the last 90 seconds have had.
SentDecodeTable &sentDecodes()
{
    static SentDecodeTable table;
    return table;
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

bool MainWindow::bridgeListening() const
{
    return bridgeServer && bridgeServer->isListening();
}

void MainWindow::startBridge()
{
    if (bridgeListening()) {
        logActivity(QStringLiteral("Local WSJT bridge already listening on 127.0.0.1:%1.")
                        .arg(bridgePort));
        return;
    }
    if (bridgeServer) {
        bridgeServer->deleteLater();
        bridgeServer = nullptr;
    }
    bridgePort = bridgeListenPort(bridgePort);
    bridgeServer = new QTcpServer(this);
    connect(bridgeServer, &QTcpServer::newConnection, this, [this] { onBridgeConnection(); });
    if (!bridgeServer->listen(QHostAddress::LocalHost, quint16(bridgePort))) {
        logActivity(QStringLiteral("Local WSJT bridge failed on 127.0.0.1:%1: %2")
                        .arg(QString::number(bridgePort), bridgeServer->errorString()));
        bridgeServer->deleteLater();
        bridgeServer = nullptr;
        return;
    }
    logActivity(QStringLiteral("Local WSJT bridge listening on 127.0.0.1:%1.").arg(bridgePort));
}

void MainWindow::stopBridge()
{
    const QList<QTcpSocket *> clients = std::exchange(bridgeClients, {});
    for (QTcpSocket *socket : clients) {
        if (!socket)
            continue;
        // Dropped here on purpose: no "client disconnected" line for each one.
        socket->disconnect(this);
        socket->disconnectFromHost();
        socket->close();
        socket->deleteLater();
    }
    if (bridgeServer) {
        bridgeServer->close();
        bridgeServer->deleteLater();
        bridgeServer = nullptr;
    }
    logActivity(QStringLiteral("Local WSJT bridge stopped."));
    updateStatusLine();
}

void MainWindow::startBridgeCommand()
{
    startBridge();
    if (bridgeListening())
        lastBridgeError.clear();
    else if (bridgeServer)
        lastBridgeError = bridgeServer->errorString();
    else
        lastBridgeError = QStringLiteral("Bridge failed to start");
    refreshBridgeStatus();
}

void MainWindow::stopBridgeCommand()
{
    stopBridge();
    refreshBridgeStatus();
}

void MainWindow::onBridgeConnection()
{
    if (!bridgeServer)
        return;
    while (bridgeServer->hasPendingConnections()) {
        QTcpSocket *socket = bridgeServer->nextPendingConnection();
        if (!socket)
            continue;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        bridgeClients.append(socket);
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onBridgeClientGone(socket); });
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, received = qint64(0)]() mutable { discardBridgeClientInput(socket, received); });
        socket->write(bridgeReadyLine());
        socket->flush();
        logActivity(QStringLiteral("WSJT bridge client connected: %1").arg(clientName(socket)));
    }
    updateStatusLine();
}

void MainWindow::discardBridgeClientInput(QTcpSocket *socket, qint64 &received)
{
    // Read only so that it cannot pile up in memory.
    received += socket->skip(socket->bytesAvailable());
    if (received <= clientInputLimit || socket->state() != QAbstractSocket::ConnectedState)
        return;
    logActivity(QStringLiteral("WSJT bridge client %1 sent more than 64 KiB and was disconnected.")
                    .arg(clientName(socket)));
    socket->abort();
}

void MainWindow::onBridgeClientGone(QTcpSocket *socket)
{
    if (!socket)
        return;
    bridgeClients.removeAll(socket);
    socket->deleteLater();
    logActivity(QStringLiteral("WSJT bridge client disconnected; %1 client(s) remain.")
                    .arg(bridgeClients.size()));
    updateStatusLine();
}

void MainWindow::handleSliceDecoded(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    recordGoodReceiver(decodes.size());
    sendBridgeDecodes(slotLabel(slotStartMs), decodes);
    if (!decodes.isEmpty() && !bridgeClients.isEmpty()) {
        lastBridgeOutputMs = Clock::nowMs();
        lastBridgeOutputCount = decodes.size();
    }
}

void MainWindow::sendBridgeDecodes(const QString &label, const QList<Ft8Decode> &decodes)
{
    // Without a client nothing is remembered: a client that comes later must
    // get these decodes when they are reported again.
    if (decodes.isEmpty() || bridgeClients.isEmpty())
        return;
    const qint64 now = Clock::nowMs();
    SentDecodeTable &sent = sentDecodes();
    sent.prune(now);
    const QList<QTcpSocket *> clients = bridgeClients;
    for (const RemoteDecode &decode : bridgeDecodes(label, decodes)) {
        const QString key = sentKey(decode);
        if (sent.contains(key))
            continue;
        if (writeToConnectedClients(clients, remoteLine(decode)))
            sent.remember(key, now);
    }
}
