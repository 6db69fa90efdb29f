#include "kiwisim/simulatedkiwi.h"

#include "app/clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

struct SimulatedKiwi::Client
{
    QWebSocket *socket = nullptr;
    QString path;
    PathBehaviour behaviour = PathBehaviour::Answer;
    bool greeted = false;
    bool modeSet = false;
    bool agcSet = false;
    bool rateSet = false;
    bool audioStopped = false;
    qint64 lastKeepaliveMs = 0;
    std::unique_ptr<SndProducer> producer;
};

SimulatedKiwi::SimulatedKiwi(QObject *parent)
    : QObject(parent),
      webSocketServer(QStringLiteral("KiwiSDR"), QWebSocketServer::NonSecureMode)
{
    connect(&tcpServer, &QTcpServer::newConnection, this, [this] { onNewTcpConnection(); });
    connect(&webSocketServer, &QWebSocketServer::newConnection, this, [this] {
        while (webSocketServer.hasPendingConnections())
            onWebSocket(webSocketServer.nextPendingConnection());
    });
    pacing.setInterval(10);
    connect(&pacing, &QTimer::timeout, this, [this] { pump(); });
}

SimulatedKiwi::~SimulatedKiwi()
{
    for (const auto &client : clients) {
        disconnect(client->socket, nullptr, this, nullptr);
        client->socket->abort();
        delete client->socket;
    }
    for (QTcpSocket *socket : qAsConst(unanswered)) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

bool SimulatedKiwi::listen(quint16 port)
{
    if (!tcpServer.listen(QHostAddress::LocalHost, port))
        return false;
    pacing.start();
    return true;
}

quint16 SimulatedKiwi::port() const
{
    return tcpServer.serverPort();
}

void SimulatedKiwi::setPathBehaviour(const QString &path, PathBehaviour behaviour)
{
    behaviours.insert(path, behaviour);
}

void SimulatedKiwi::setStreamSettings(const SndProducer::Settings &settings)
{
    streamSettings = settings;
}

void SimulatedKiwi::setTimeSource(TimeSource source)
{
    timeSource = source;
}

void SimulatedKiwi::setKeepaliveTimeoutMs(int timeoutMs)
{
    keepaliveTimeoutMs = timeoutMs;
}

QStringList SimulatedKiwi::commandTexts(const QString &path) const
{
    QStringList texts;
    for (const ReceivedCommand &command : commands)
        if (path.isEmpty() || command.path == path)
            texts << command.text;
    return texts;
}

qint64 SimulatedKiwi::nowMs() const
{
    return timeSource == TimeSource::ProgramClock ? Clock::nowMs()
                                                  : QDateTime::currentMSecsSinceEpoch();
}

SimulatedKiwi::PathBehaviour SimulatedKiwi::behaviourFor(const QString &path) const
{
    static const QRegularExpression sndPath(QStringLiteral("^(/ws)?(/kiwi)?/\\d+/SND$"));
    if (behaviours.contains(path))
        return behaviours.value(path);
    return sndPath.match(path).hasMatch() ? PathBehaviour::Answer : PathBehaviour::CloseAtOnce;
}

void SimulatedKiwi::onNewTcpConnection()
{
    while (tcpServer.hasPendingConnections()) {
        QTcpSocket *socket = tcpServer.nextPendingConnection();
        socket->setParent(nullptr);
        // Frames go out at once, as a receiver streams them, rather than
        // waiting for the client's acknowledgement of the one before.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { routeRequest(socket); });
        routeRequest(socket);
    }
}

// Looks at the request line before the WebSocket server sees the request,
// so that a path can be left without an answer.
void SimulatedKiwi::routeRequest(QTcpSocket *socket)
{
    if (!socket->canReadLine())
        return;
    disconnect(socket, nullptr, this, nullptr);
    const QList<QByteArray> requestLine = socket->peek(4096).split('\n').first().split(' ');
    const QString path = requestLine.size() > 1
                             ? QUrl(QString::fromLatin1(requestLine.at(1))).path()
                             : QString();
    requests << path;
    if (behaviourFor(path) == PathBehaviour::NeverAnswer) {
        unanswered << socket;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            unanswered.removeOne(socket);
            socket->deleteLater();
        });
        return;
    }
    webSocketServer.handleConnection(socket);
}

void SimulatedKiwi::onWebSocket(QWebSocket *socket)
{
    socket->setParent(nullptr);
    const QString path = socket->requestUrl().path();
    const PathBehaviour behaviour = behaviourFor(path);
    if (behaviour == PathBehaviour::CloseAtOnce) {
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close();
        return;
    }
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->path = path;
    client->behaviour = behaviour;
    client->lastKeepaliveMs = nowMs();
    Client *raw = client.get();
    clients.push_back(std::move(client));
    connect(socket, &QWebSocket::textMessageReceived, this, [this, raw](const QString &text) {
        if (!text.isEmpty())
            onClientFrame(raw);
        onCommand(raw, text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, raw](const QByteArray &bytes) {
        if (!bytes.isEmpty())
            onClientFrame(raw);
    });
    connect(
        socket, &QWebSocket::disconnected, this, [this, socket] { removeClient(socket); },
        Qt::QueuedConnection);
}

void SimulatedKiwi::onClientFrame(Client *client)
{
    if (client->greeted || client->behaviour != PathBehaviour::Answer)
        return;
    client->greeted = true;
    client->socket->sendBinaryMessage(
        QStringLiteral("MSG sample_rate=%1").arg(streamSettings.sampleRate, 0, 'f', 6).toLatin1());
}

void SimulatedKiwi::onCommand(Client *client, const QString &text)
{
    commands << ReceivedCommand{client->path, text, nowMs()};
    if (client->behaviour != PathBehaviour::Answer)
        return;
    if (text.startsWith(QLatin1String("SET auth "))) {
        for (const char *message :
             {"MSG rx_chans=8 chan_no_pwd=0", "MSG badp=0", "MSG version_maj=1 version_min=708",
              "MSG cfg_loaded", "MSG audio_init=0 audio_rate=12000"})
            client->socket->sendBinaryMessage(QByteArray(message));
    } else if (text == QLatin1String("SET keepalive")) {
        client->lastKeepaliveMs = nowMs();
    } else if (text.startsWith(QLatin1String("SET mod="))) {
        client->modeSet = true;
    } else if (text.startsWith(QLatin1String("SET agc="))) {
        client->agcSet = true;
    } else if (text.startsWith(QLatin1String("SET AR OK "))) {
        static const QRegularExpression out(QStringLiteral("\\bout=(\\d+)"));
        const QRegularExpressionMatch match = out.match(text);
        client->rateSet = match.hasMatch() && match.captured(1).toInt() != 0;
    }
    if (client->modeSet && client->agcSet && client->rateSet && !client->producer
        && !client->audioStopped)
        client->producer = std::make_unique<SndProducer>(streamSettings, loop, nowMs());
}

void SimulatedKiwi::pump()
{
    const qint64 now = nowMs();
    for (const auto &client : clients) {
        if (!client->producer || client->audioStopped)
            continue;
        if (keepaliveTimeoutMs > 0 && now - client->lastKeepaliveMs > keepaliveTimeoutMs) {
            client->audioStopped = true;
            client->socket->close();
            continue;
        }
        for (const QByteArray &frame : client->producer->framesDue(now)) {
            client->socket->sendBinaryMessage(frame);
            ++framesSent;
        }
    }
}

void SimulatedKiwi::closeStreams()
{
    for (const auto &client : clients)
        client->socket->close();
}

void SimulatedKiwi::stopAudio(const QByteArray &message)
{
    for (const auto &client : clients) {
        if (client->behaviour != PathBehaviour::Answer || client->audioStopped)
            continue;
        client->audioStopped = true;
        if (!message.isEmpty())
            client->socket->sendBinaryMessage(message);
    }
}

void SimulatedKiwi::sendText(const QString &text)
{
    for (const auto &client : clients)
        client->socket->sendTextMessage(text);
}

void SimulatedKiwi::removeClient(QWebSocket *socket)
{
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if ((*it)->socket == socket) {
            clients.erase(it);
            break;
        }
    }
    socket->deleteLater();
}
