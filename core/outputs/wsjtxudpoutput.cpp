#include "core/outputs/wsjtxudpoutput.h"

#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/outputs/hostaddress.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <algorithm>

namespace {

// One Replay costs a datagram for every row of the table; asking faster
// than this only floods the listener.
constexpr qint64 replayIntervalMs = 1000;

// The address the socket is bound to: a listener on this computer is reached
// through the loopback interface, so nothing from outside can reach the socket.
QHostAddress bindAddress(const QHostAddress &destination)
{
    const bool ipv6 = destination.protocol() == QAbstractSocket::IPv6Protocol;
    if (destination.isLoopback())
        return QHostAddress(ipv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
    return QHostAddress(ipv6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4);
}

// A reply comes from the listener the messages go to. Listeners of a
// multicast group answer from their own address, which for a group kept on
// this computer is one of its own.
bool fromListener(const QHostAddress &sender, const QHostAddress &destination)
{
    if (sender.isEqual(destination, QHostAddress::TolerantConversion))
        return true;
    if (!destination.isMulticast())
        return false;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(), [&sender](const QHostAddress &address) {
        return sender.isEqual(address, QHostAddress::TolerantConversion);
    });
}

// True when the last Replay answered is at least a second ago, and notes
// this one; a clock set back answers at once.
bool replayDue(std::optional<qint64> &lastReplayMs)
{
    const qint64 now = Clock::nowMs();
    if (lastReplayMs && now - *lastReplayMs < replayIntervalMs && now >= *lastReplayMs)
        return false;
    lastReplayMs = now;
    return true;
}

} // namespace

WsjtxUdpOutput::WsjtxUdpOutput(const QString &revision, QObject *parent)
    : QObject(parent), revision(revision)
{
    QObject::connect(&heartbeatTimer, &QTimer::timeout, this, [this] { sendHeartbeats(); });
    QObject::connect(&socket, &QUdpSocket::readyRead, this, [this] { readReplies(); });
}

WsjtxUdpOutput::~WsjtxUdpOutput()
{
    close();
}

bool WsjtxUdpOutput::open(const WsjtxUdpSettings &settings)
{
    if (isOpen())
        return true;
    config = settings;
    const QString problem = config.problem();
    if (!problem.isEmpty()) {
        Q_EMIT activity(QStringLiteral("WSJT-X UDP output not started: %1").arg(problem));
        return false;
    }
    const QHostAddress address(config.address);
    if (!address.isNull())
        return startSending(address);
    // A name is looked up on Qt's own thread, so a slow resolver never holds
    // the program; what the clients would send meanwhile is told by the
    // Status each sends once the stream starts.
    lookupId = QHostInfo::lookupHost(config.address, this, [this](const QHostInfo &info) {
        lookupId = -1;
        const QHostAddress found = preferredAddress(info);
        if (found.isNull())
            Q_EMIT activity(QStringLiteral("WSJT-X UDP output not started: the server %1 was not found: %2")
                                .arg(config.address, info.errorString()));
        else
            startSending(found);
    });
    return true;
}

bool WsjtxUdpOutput::startSending(const QHostAddress &address)
{
    destination = address;
    if (!socket.bind(bindAddress(destination))) {
        Q_EMIT activity(QStringLiteral("WSJT-X UDP output not started: %1").arg(socket.errorString()));
        return false;
    }
    // A multicast group is meant for this computer's listeners, never beyond
    // the first router.
    socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    sending = true;
    sendFailing = false;
    // Nothing went out under the ids of a closed stream.
    for (Client &client : clients) {
        client.id = idFor(client.label);
        startClient(client);
    }
    heartbeatTimer.start(Timings::current().wsjtx.heartbeatMs);
    return true;
}

void WsjtxUdpOutput::close()
{
    if (lookupId != -1)
        QHostInfo::abortHostLookup(lookupId);
    lookupId = -1;
    if (!sending)
        return;
    for (Client &client : clients)
        send(client, Wsjtx::closeMessage(client.schema, client.id));
    sending = false;
    heartbeatTimer.stop();
    socket.close();
}

bool WsjtxUdpOutput::isOpen() const
{
    return sending || lookupId != -1;
}

const WsjtxUdpSettings &WsjtxUdpOutput::settings() const
{
    return config;
}

void WsjtxUdpOutput::setCalls(const QString &myCall, const QString &myGrid)
{
    config.myCall = myCall;
    config.myGrid = myGrid;
    for (Client &client : clients)
        sendClientStatus(client);
}

void WsjtxUdpOutput::addClient(const QString &label, quint64 dialHz, Mode mode)
{
    if (find(label))
        return;
    Client client;
    client.label = label;
    client.dialHz = dialHz;
    client.mode = mode;
    clients.append(client);
    renameClients();
}

void WsjtxUdpOutput::removeClient(const QString &label)
{
    const int index = indexOf(label);
    if (index < 0)
        return;
    send(clients[index], Wsjtx::closeMessage(clients.at(index).schema, clients.at(index).id));
    clients.removeAt(index);
    renameClients();
}

void WsjtxUdpOutput::relabelClient(const QString &label, const QString &newLabel, quint64 dialHz, Mode mode)
{
    Client *client = find(label);
    if (!client || find(newLabel))
        return;
    client->label = newLabel;
    client->mode = mode;
    client->dialHz = dialHz;
    // Only a client whose id changes starts again; a lone client keeps its id.
    const QString before = client->id;
    renameClients();
    if (client->id == before)
        sendClientStatus(*client);
}

void WsjtxUdpOutput::setClientDial(const QString &label, quint64 dialHz)
{
    Client *client = find(label);
    if (!client || client->dialHz == dialHz)
        return;
    client->dialHz = dialHz;
    sendClientStatus(*client);
}

QStringList WsjtxUdpOutput::clientLabels() const
{
    QStringList labels;
    for (const Client &client : clients)
        labels << client.label;
    return labels;
}

QString WsjtxUdpOutput::clientId(const QString &label) const
{
    const Client *client = find(label);
    return client ? client->id : QString();
}

quint32 WsjtxUdpOutput::schema(const QString &label) const
{
    const Client *client = find(label);
    return client ? client->schema : 0;
}

void WsjtxUdpOutput::sendStatus(const QString &label, bool decoding)
{
    if (Client *client = find(label)) {
        client->decoding = decoding;
        sendClientStatus(*client);
    }
}

void WsjtxUdpOutput::sendDecode(const QString &label, const Wsjtx::Decode &decode)
{
    if (Client *client = find(label))
        send(*client, Wsjtx::decodeMessage(client->schema, client->id, decode));
}

void WsjtxUdpOutput::sendClear(const QString &label)
{
    if (Client *client = find(label))
        send(*client, Wsjtx::clearMessage(client->schema, client->id));
}

void WsjtxUdpOutput::sendSlotDecodes(const QString &label, qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    Client *client = find(label);
    if (!client)
        return;
    for (const Ft8Decode &decode : decodes) {
        if (const std::optional<Wsjtx::Decode> message = Wsjtx::decodeOf(slotStartMs, decode, client->mode, true))
            send(*client, Wsjtx::decodeMessage(client->schema, client->id, *message));
    }
}

int WsjtxUdpOutput::indexOf(const QString &label) const
{
    for (int index = 0; index < clients.size(); ++index)
        if (clients.at(index).label == label)
            return index;
    return -1;
}

WsjtxUdpOutput::Client *WsjtxUdpOutput::find(const QString &label)
{
    const int index = indexOf(label);
    return index < 0 ? nullptr : &clients[index];
}

const WsjtxUdpOutput::Client *WsjtxUdpOutput::find(const QString &label) const
{
    const int index = indexOf(label);
    return index < 0 ? nullptr : &clients.at(index);
}

QString WsjtxUdpOutput::idFor(const QString &label) const
{
    return clients.size() == 1 ? config.id : config.id + QLatin1Char(' ') + label;
}

// Listeners know a client by its id alone: one whose id changes is, to them,
// one instance gone and another come.
void WsjtxUdpOutput::renameClients()
{
    for (Client &client : clients) {
        const QString id = idFor(client.label);
        if (client.id == id)
            continue;
        // A client just added has sent nothing yet.
        if (!client.id.isEmpty())
            send(client, Wsjtx::closeMessage(client.schema, client.id));
        client.id = id;
        startClient(client);
    }
}

void WsjtxUdpOutput::startClient(Client &client)
{
    client.schema = Wsjtx::initialSchema;
    client.lastSent.clear();
    client.lastReplayMs.reset();
    send(client, Wsjtx::heartbeatMessage(client.schema, client.id, revision), true);
    sendClientStatus(client);
}

void WsjtxUdpOutput::sendClientStatus(Client &client)
{
    const Wsjtx::Status status{client.dialHz, config.myCall, config.myGrid, client.decoding, client.mode};
    send(client, Wsjtx::statusMessage(client.schema, client.id, status));
}

void WsjtxUdpOutput::sendHeartbeats()
{
    for (Client &client : clients)
        send(client, Wsjtx::heartbeatMessage(client.schema, client.id, revision), true);
}

void WsjtxUdpOutput::send(Client &client, const QByteArray &datagram, bool duplicateAllowed)
{
    if (!sending || (!duplicateAllowed && datagram == client.lastSent))
        return;
    const bool sent = socket.writeDatagram(datagram, destination, quint16(config.port)) == datagram.size();
    if (!sent && !sendFailing)
        Q_EMIT activity(QStringLiteral("WSJT-X UDP output: sending to %1:%2 failed: %3")
                            .arg(config.address)
                            .arg(config.port)
                            .arg(socket.errorString()));
    sendFailing = !sent;
    if (sent)
        client.lastSent = datagram;
}

void WsjtxUdpOutput::readReplies()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (!datagram.isValid())
            return;
        if (!fromListener(datagram.senderAddress(), destination))
            continue;
        const Wsjtx::Incoming message = Wsjtx::readMessage(datagram.data());
        if (message.valid)
            take(message);
    }
}

// A message naming one of the clients is for that client; a server that
// names itself, as some do, speaks to every client, as WSJT-X takes a
// server's messages whatever id they carry.
void WsjtxUdpOutput::take(const Wsjtx::Incoming &message)
{
    const auto named = std::find_if(clients.begin(), clients.end(),
                                    [&message](const Client &client) { return client.id == message.id; });
    if (named != clients.end())
        return takeFor(*named, message);
    // By label, since whoever answers a Replay may add or remove clients.
    for (const QString &label : clientLabels())
        if (Client *client = find(label))
            takeFor(*client, message);
}

// Reply, Halt Tx, Free Text, Location and the rest ask for things a
// receive-only program does not do.
void WsjtxUdpOutput::takeFor(Client &client, const Wsjtx::Incoming &message)
{
    if (message.type == quint32(Wsjtx::Type::Heartbeat)) {
        client.schema = Wsjtx::adoptedSchema(client.schema, message.maximumSchema);
    } else if (message.type == quint32(Wsjtx::Type::Replay) && replayDue(client.lastReplayMs)) {
        // The answer repeats what was sent, which the listener asked for.
        client.lastSent.clear();
        Q_EMIT replayRequested(client.label);
    }
}
