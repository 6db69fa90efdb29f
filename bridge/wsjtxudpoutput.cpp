#include "bridge/wsjtxudpoutput.h"

#include <QNetworkDatagram>

namespace {

constexpr int heartbeatIntervalMs = 15000;

} // namespace

WsjtxUdpOutput::WsjtxUdpOutput(const QString &revision, LogFunction log,
                               std::function<quint64()> dialFrequencyHz, QObject *parent)
    : QObject(parent), revision(revision), log(std::move(log)),
      dialFrequencyHz(std::move(dialFrequencyHz))
{
    heartbeatTimer.setInterval(heartbeatIntervalMs);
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
    const bool ipv6 = destination.protocol() == QAbstractSocket::IPv6Protocol;
    if (!socket.bind(QHostAddress(ipv6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4))) {
        log(QStringLiteral("WSJT-X UDP output not started: %1").arg(socket.errorString()));
        return false;
    }
    // A multicast group is meant for this computer's listeners, never beyond
    // the first router.
    socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    sending = true;
    sendFailing = false;
    currentSchema = Wsjtx::initialSchema;
    sendHeartbeat();
    heartbeatTimer.start();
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
        const Wsjtx::Incoming message = Wsjtx::readMessage(datagram.data());
        // Reply, Halt Tx, Free Text, Location and the rest ask for things a
        // receive-only program does not do.
        if (!message.valid || message.id != config.id)
            continue;
        if (message.type == quint32(Wsjtx::Type::Heartbeat))
            currentSchema = Wsjtx::adoptedSchema(currentSchema, message.maximumSchema);
        else if (message.type == quint32(Wsjtx::Type::Replay) && onReplay)
            onReplay();
    }
}
