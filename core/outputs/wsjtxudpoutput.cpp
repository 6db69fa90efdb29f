#include "core/outputs/wsjtxudpoutput.h"

#include "core/base/clock.h"
#include "core/base/timings.h"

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

} // namespace

WsjtxUdpOutput::WsjtxUdpOutput(const QString &revision, LogFunction log,
                               std::function<quint64()> dialFrequencyHz, QObject *parent)
    : QObject(parent), revision(revision), log(std::move(log)),
      dialFrequencyHz(std::move(dialFrequencyHz))
{
    QObject::connect(&heartbeatTimer, &QTimer::timeout, this, [this] { sendHeartbeat(); });
    QObject::connect(&socket, &QUdpSocket::readyRead, this, [this] { readReplies(); });
}

WsjtxUdpOutput::~WsjtxUdpOutput()
{
    close();
}

bool WsjtxUdpOutput::open(const WsjtxUdpSettings &settings)
{
    if (sending)
        return true;
    config = settings;
    const QString problem = config.problem();
    if (!problem.isEmpty()) {
        log(QStringLiteral("WSJT-X UDP output not started: %1").arg(problem));
        return false;
    }
    destination = QHostAddress(config.address);
    if (!socket.bind(bindAddress(destination))) {
        log(QStringLiteral("WSJT-X UDP output not started: %1").arg(socket.errorString()));
        return false;
    }
    // A multicast group is meant for this computer's listeners, never beyond
    // the first router.
    socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    sending = true;
    sendFailing = false;
    currentSchema = Wsjtx::initialSchema;
    lastReplayMs.reset();
    sendHeartbeat();
    heartbeatTimer.start(Timings::current().wsjtx.heartbeatMs);
    return true;
}

void WsjtxUdpOutput::close()
{
    if (!sending)
        return;
    send(Wsjtx::closeMessage(currentSchema, config.id));
    sending = false;
    heartbeatTimer.stop();
    socket.close();
}

bool WsjtxUdpOutput::isOpen() const
{
    return sending;
}

const WsjtxUdpSettings &WsjtxUdpOutput::settings() const
{
    return config;
}

void WsjtxUdpOutput::setCalls(const QString &myCall, const QString &myGrid)
{
    config.myCall = myCall;
    config.myGrid = myGrid;
}

quint32 WsjtxUdpOutput::schema() const
{
    return currentSchema;
}

void WsjtxUdpOutput::sendStatus(bool decoding)
{
    const Wsjtx::Status status{dialFrequencyHz(), config.myCall, config.myGrid, decoding};
    send(Wsjtx::statusMessage(currentSchema, config.id, status));
}

void WsjtxUdpOutput::sendDecode(const Wsjtx::Decode &decode)
{
    send(Wsjtx::decodeMessage(currentSchema, config.id, decode));
}

void WsjtxUdpOutput::sendSlotDecodes(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    for (const Ft8Decode &decode : decodes) {
        if (const std::optional<Wsjtx::Decode> message = Wsjtx::decodeOf(slotStartMs, decode, true))
            sendDecode(*message);
    }
}

void WsjtxUdpOutput::sendClear()
{
    send(Wsjtx::clearMessage(currentSchema, config.id));
}

void WsjtxUdpOutput::sendHeartbeat()
{
    send(Wsjtx::heartbeatMessage(currentSchema, config.id, revision));
}

void WsjtxUdpOutput::send(const QByteArray &datagram)
{
    if (!sending)
        return;
    const bool sent = socket.writeDatagram(datagram, destination, quint16(config.port))
                      == datagram.size();
    if (!sent && !sendFailing)
        log(QStringLiteral("WSJT-X UDP output: sending to %1:%2 failed: %3")
                .arg(config.address)
                .arg(config.port)
                .arg(socket.errorString()));
    sendFailing = !sent;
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
        // Reply, Halt Tx, Free Text, Location and the rest ask for things a
        // receive-only program does not do.
        if (!message.valid || message.id != config.id)
            continue;
        if (message.type == quint32(Wsjtx::Type::Heartbeat))
            currentSchema = Wsjtx::adoptedSchema(currentSchema, message.maximumSchema);
        else if (message.type == quint32(Wsjtx::Type::Replay) && onReplay && replayDue())
            onReplay();
    }
}

bool WsjtxUdpOutput::replayDue()
{
    const qint64 now = Clock::nowMs();
    if (lastReplayMs && now - *lastReplayMs < replayIntervalMs && now >= *lastReplayMs)
        return false;
    lastReplayMs = now;
    return true;
}
