#include "kiwisim/simulatedkiwi.h"

#include "core/base/clock.h"
#include "kiwisim/statusanswer.h"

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
    bool refused = false;
    bool admitted = false;
    qint64 lastKeepaliveMs = 0;
    double dialKhz = -1; // none set yet
    // Null until mode, AGC and output rate are all set and the password, if there is one, was
    // accepted.
    std::unique_ptr<SndProducer> producer;
};

SimulatedKiwi::SimulatedKiwi(QObject *parent)
    : QObject(parent),
      webSocketServer(QStringLiteral("KiwiSDR"), QWebSocketServer::NonSecureMode)
{
    connect(&tcpServer, &QTcpServer::newConnection, this, [this] { onNewTcpConnection(); });
    // The WebSocket server does not listen itself; its connections are the sockets that
    // routeRequest passes to it.
    connect(&webSocketServer, &QWebSocketServer::newConnection, this, [this] {
        while (webSocketServer.hasPendingConnections())
            onWebSocket(webSocketServer.nextPendingConnection());
    });
    pacing.setInterval(10);
    connect(&pacing, &QTimer::timeout, this, [this] { pump(); });
}

SimulatedKiwi::~SimulatedKiwi()
{
    // The handlers are cut off first, so that aborting a socket cannot call back into an object
    // that is being destroyed or change a list during its loop. The sockets have no parent and
    // must be deleted here.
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

// Port 0 lets the system choose a free port, which port() then reports. Pacing starts only when
// listening succeeded.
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

void SimulatedKiwi::setSndBehaviour(PathBehaviour behaviour)
{
    sndBehaviour = behaviour;
}

void SimulatedKiwi::setStreamSettings(const SndProducer::Settings &settings)
{
    streamSettings = settings;
}

void SimulatedKiwi::setTimeSource(TimeSource source)
{
    timeSource = source;
}

// Zero or less switches the keepalive check off.
void SimulatedKiwi::setKeepaliveTimeoutMs(int timeoutMs)
{
    keepaliveTimeoutMs = timeoutMs;
}

void SimulatedKiwi::setStatusAnswer(const QByteArray &body)
{
    statusAnswer = body;
}

void SimulatedKiwi::setNotOnline(bool away, const QByteArray &reason)
{
    notOnline = away;
    notOnlineReason = reason;
}

// A negative number of times redirects without end, zero not at all; an empty base also switches
// redirects off.
void SimulatedKiwi::setHttpRedirect(const QString &base, int code, int times)
{
    redirectBase = base;
    redirectCode = code;
    redirectsLeft = times;
}

void SimulatedKiwi::setRefusal(const QByteArray &message)
{
    refusal = message;
}

void SimulatedKiwi::setPassword(const QString &text)
{
    password = text;
}

void SimulatedKiwi::setPasswordTimeoutMs(int timeoutMs)
{
    passwordTimeoutMs = timeoutMs;
}

// A limit of zero or less switches this off. Otherwise a client is refused the given time after
// its connection, whatever it has sent by then.
void SimulatedKiwi::setAppLimit(int limit, int afterMs)
{
    appLimit = limit;
    appCheckMs = afterMs;
}

void SimulatedKiwi::setClosesAfterRefusal(bool closes)
{
    closesAfterRefusal = closes;
}

void SimulatedKiwi::setChannelLimit(int channels)
{
    channelLimit = channels;
}

int SimulatedKiwi::channelsInUse() const
{
    return int(std::count_if(clients.begin(), clients.end(),
                             [](const auto &client) { return client->greeted && !client->refused; }));
}

AudioLoop *SimulatedKiwi::mappedAudio(double dialKhz) const
{
    for (const TunedAudio &mapped : tuned)
        if (qAbs(mapped.dialKhz - dialKhz) <= dialToleranceKhz)
            return mapped.recordings.get();
    return nullptr;
}

AudioLoop &SimulatedKiwi::tunedAudio(double dialKhz, Mode mode)
{
    if (AudioLoop *mapped = mappedAudio(dialKhz))
        return *mapped;
    tuned.push_back({dialKhz, std::make_unique<AudioLoop>(mode)});
    return *tuned.back().recordings;
}

const AudioLoop &SimulatedKiwi::audioFor(double dialKhz) const
{
    const AudioLoop *mapped = mappedAudio(dialKhz);
    return mapped ? *mapped : loop;
}

// An empty path selects the commands of all connections.
QStringList SimulatedKiwi::commandTexts(const QString &path) const
{
    QStringList texts;
    for (const ReceivedCommand &command : commands)
        if (path.isEmpty() || command.path == path)
            texts << command.text;
    return texts;
}

void SimulatedKiwi::forgetRequests()
{
    requests.clear();
    commands.clear();
}

qint64 SimulatedKiwi::nowMs() const
{
    return timeSource == TimeSource::ProgramClock ? Clock::nowMs()
                                                  : QDateTime::currentMSecsSinceEpoch();
}

// A behaviour set for the exact path wins. Otherwise /ws/kiwi/123/SND and /123/SND get the common
// sound behaviour, and a path such as /123/other is closed at once.
SimulatedKiwi::PathBehaviour SimulatedKiwi::behaviourFor(const QString &path) const
{
    static const QRegularExpression sndPath(QStringLiteral("^(/ws)?(/kiwi)?/\\d+/SND$"));
    if (behaviours.contains(path))
        return behaviours.value(path);
    return sndPath.match(path).hasMatch() ? sndBehaviour : PathBehaviour::CloseAtOnce;
}

void SimulatedKiwi::onNewTcpConnection()
{
    while (tcpServer.hasPendingConnections()) {
        QTcpSocket *socket = tcpServer.nextPendingConnection();
        // Takes the socket from the server, which would otherwise delete it along with itself.
        // From here on this class or the WebSocket server must look after it.
        socket->setParent(nullptr);
        // Frames go out at once, as a receiver streams them, rather than
        // waiting for the client's acknowledgement of the one before.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { routeRequest(socket); });
        // The request may have arrived before the signal was connected, in which case no further
        // readyRead would announce it.
        routeRequest(socket);
    }
}

// Looks at the request before the WebSocket server sees it, so that a path
// can be left without an answer and plain HTTP requests get one.
void SimulatedKiwi::routeRequest(QTcpSocket *socket)
{
    // Peeking leaves the bytes in the socket, because the WebSocket server must read the same
    // request for its handshake. Until the blank line after the headers is there, the next
    // readyRead tries again.
    const QByteArray head = socket->peek(16384);
    if (!head.contains("\r\n\r\n"))
        return;
    // The request is routed once; later data must not come back here.
    disconnect(socket, nullptr, this, nullptr);
    const QList<QByteArray> requestLine = head.left(head.indexOf('\n')).trimmed().split(' ');
    const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
    const QString path = QUrl(target).path();
    const bool upgrade = head.toLower().contains("\nupgrade: websocket");
    if (upgrade)
        requests << path;
    if (behaviours.value(path) == PathBehaviour::Drip) {
        drip(socket);
        return;
    }
    // A plain HTTP request is held only if its own path was set so, while an upgrade also follows
    // the common sound behaviour.
    if (behaviours.value(path) == PathBehaviour::NeverAnswer
        || (upgrade && behaviourFor(path) == PathBehaviour::NeverAnswer)) {
        holdUntilClosed(socket);
        return;
    }
    if (!answerHttp(socket, upgrade ? target : QString()))
        webSocketServer.handleConnection(socket);
}

bool SimulatedKiwi::answerHttp(QTcpSocket *socket, const QString &upgradeTarget)
{
    const QByteArray head = socket->peek(16384);
    const QByteArray requested = head.left(head.indexOf('\n')).trimmed().split(' ').value(1);
    const bool isStatus = upgradeTarget.isEmpty() && QUrl(QString::fromLatin1(requested)).path() == QLatin1String("/status");
    if (isStatus)
        ++statusCount;
    if (notOnline) {
        sendHttp(socket, "404 " + notOnlineReason, {}, "Not found");
    } else if (!redirectBase.isEmpty() && redirectsLeft != 0) {
        if (redirectsLeft > 0)
            --redirectsLeft;
        static const QHash<int, QByteArray> reasons{
            {301, "Moved Permanently"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"}};
        sendHttp(socket, QByteArray::number(redirectCode) + ' ' + reasons.value(redirectCode, "Redirect"),
                 "Location: " + redirectBase.toLatin1() + requested + "\r\n", {});
    } else if (isStatus && !statusAnswer.isEmpty()) {
        sendHttp(socket, "200 OK", "Content-Type: text/plain\r\n", currentStatusAnswer());
    } else if (upgradeTarget.isEmpty()) {
        sendHttp(socket, "404 Not Found", {}, "Not found");
    } else {
        return false;
    }
    return true;
}

QByteArray SimulatedKiwi::currentStatusAnswer() const
{
    return channelLimit > 0 ? StatusAnswer::withUsers(statusAnswer, channelsInUse(), channelLimit) : statusAnswer;
}

void SimulatedKiwi::sendHttp(QTcpSocket *socket, const QByteArray &statusLine, const QByteArray &headers,
                             const QByteArray &body)
{
    socket->readAll();
    socket->write("HTTP/1.1 " + statusLine + "\r\n" + headers + "Content-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // The handler must be in place before the disconnection starts, or the socket could close
    // without being released.
    holdUntilClosed(socket);
    socket->disconnectFromHost();
}

void SimulatedKiwi::drip(QTcpSocket *socket)
{
    socket->readAll();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    // The body must not be empty, since the position wraps around by its size.
    const QByteArray body = statusAnswer.isEmpty() ? QByteArray("\n") : statusAnswer;
    // The timer belongs to the socket and ends with it. It sends one byte per tick and starts over
    // at the end, so the answer never finishes by itself: "ab" goes out as a, b, a, b.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, body, next = 0]() mutable {
        socket->write(body.mid(next, 1));
        next = (next + 1) % body.size();
    });
    timer->start(dripIntervalMs);
    holdUntilClosed(socket);
}

// Keeps the socket listed so that the destructor can release it if the peer never closes. Deletion
// is deferred because the handler runs inside the socket's own signal.
void SimulatedKiwi::holdUntilClosed(QTcpSocket *socket)
{
    unanswered << socket;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        unanswered.removeOne(socket);
        socket->deleteLater();
    });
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
    // Counting from the connection gives a client the full timeout before its first keepalive.
    client->lastKeepaliveMs = nowMs();
    // The pointer stays valid while the list grows, as the list holds pointers to the clients and
    // not the clients themselves.
    Client *raw = client.get();
    clients.push_back(std::move(client));
    if (behaviour == PathBehaviour::Answer && appLimit > 0)
        QTimer::singleShot(appCheckMs, socket, [this, socket] {
            // The client may have been removed while the timer ran, so it is looked up again.
            if (Client *arrived = clientFor(socket))
                refuse(arrived, "MSG too_busy=" + QByteArray::number(appLimit));
        });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, raw](const QString &text) {
        // The greeting goes out before the command is handled, so the sample rate precedes any
        // reply to a login. An empty text brings no greeting but is still recorded.
        if (!text.isEmpty())
            onClientFrame(raw);
        onCommand(raw, text);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, raw](const QByteArray &bytes) {
        if (!bytes.isEmpty())
            onClientFrame(raw);
    });
    // Removal waits for the event loop, because sockets are closed inside loops over the clients
    // and in functions that still use the client.
    connect(
        socket, &QWebSocket::disconnected, this, [this, socket] { removeClient(socket); },
        Qt::QueuedConnection);
}

void SimulatedKiwi::onClientFrame(Client *client)
{
    if (client->greeted || client->behaviour != PathBehaviour::Answer)
        return;
    const bool full = channelLimit > 0 && channelsInUse() >= channelLimit;
    client->greeted = true;
    const QByteArray refusalNow =
        !refusal.isEmpty() ? refusal : full ? "MSG too_busy=" + QByteArray::number(channelLimit) : QByteArray();
    const QByteArray rate =
        QStringLiteral("MSG sample_rate=%1").arg(streamSettings.sampleRate, 0, 'f', 6).toLatin1();
    // A refused password still gets the rate first; the other refusals come alone.
    if (refusalNow.isEmpty() || refusalNow.startsWith("MSG badp="))
        client->socket->sendBinaryMessage(rate);
    if (!refusalNow.isEmpty()) {
        refuse(client, refusalNow);
        return;
    }
    if (!password.isEmpty()) {
        QWebSocket *socket = client->socket;
        QTimer::singleShot(passwordTimeoutMs, socket, [this, socket] {
            Client *waiting = clientFor(socket);
            if (waiting && !waiting->admitted)
                refuse(waiting, "MSG password_timeout");
        });
    }
}

void SimulatedKiwi::onCommand(Client *client, const QString &text)
{
    commands << ReceivedCommand{client->path, text, nowMs()};
    if (client->behaviour != PathBehaviour::Answer || client->refused)
        return;
    if (text.startsWith(QLatin1String("SET auth "))) {
        static const QRegularExpression given(QStringLiteral("\\bp=(\\S*)"));
        const QString sent = QUrl::fromPercentEncoding(given.match(text).captured(1).toLatin1());
        if (password.isEmpty() || sent.compare(password, Qt::CaseInsensitive) == 0)
            admit(client);
        else
            client->socket->sendBinaryMessage("MSG badp=1");
    } else if (text == QLatin1String("SET keepalive")) {
        client->lastKeepaliveMs = nowMs();
    } else if (text.startsWith(QLatin1String("SET mod="))) {
        client->modeSet = true;
        tune(client, text);
    } else if (text.startsWith(QLatin1String("SET agc="))) {
        client->agcSet = true;
    } else if (text.startsWith(QLatin1String("SET AR OK "))) {
        static const QRegularExpression out(QStringLiteral("\\bout=(\\d+)"));
        const QRegularExpressionMatch match = out.match(text);
        client->rateSet = match.hasMatch() && match.captured(1).toInt() != 0;
    }
    if (client->modeSet && client->agcSet && client->rateSet && !client->producer
        && !client->audioStopped && (client->admitted || password.isEmpty()))
        client->producer = std::make_unique<SndProducer>(streamSettings, audioFor(client->dialKhz), nowMs());
}

void SimulatedKiwi::tune(Client *client, const QString &modeCommand)
{
    static const QRegularExpression freq(QStringLiteral("\\bfreq=(\\d+(\\.\\d*)?)(\\s|$)"));
    const QRegularExpressionMatch match = freq.match(modeCommand);
    if (!match.hasMatch())
        return;
    client->dialKhz = match.captured(1).toDouble();
    if (client->producer)
        client->producer->retune(audioFor(client->dialKhz));
}

void SimulatedKiwi::admit(Client *client)
{
    if (client->admitted)
        return;
    client->admitted = true;
    const int channels = channelLimit > 0 ? channelLimit : 8;
    for (const QByteArray &message :
         {"MSG rx_chans=" + QByteArray::number(channels) + " chan_no_pwd=0", QByteArray("MSG badp=0"),
          QByteArray("MSG version_maj=1 version_min=708"), QByteArray("MSG cfg_loaded"),
          QByteArray("MSG audio_init=0 audio_rate=12000")})
        client->socket->sendBinaryMessage(message);
}

void SimulatedKiwi::refuse(Client *client, const QByteArray &message)
{
    if (client->refused)
        return;
    // The audio is ended before the message is sent, so no frame can follow the refusal. An empty
    // message just ends the audio, and the connection stays open unless closing was asked for.
    client->refused = true;
    client->audioStopped = true;
    client->producer.reset();
    if (!message.isEmpty())
        client->socket->sendBinaryMessage(message);
    if (closesAfterRefusal)
        client->socket->close();
}

SimulatedKiwi::Client *SimulatedKiwi::clientFor(QWebSocket *socket) const
{
    for (const auto &client : clients)
        if (client->socket == socket)
            return client.get();
    return nullptr;
}

// One reading of the clock serves all clients in a round. Clients without a producer are passed
// over, so the keepalive timeout applies only once audio has begun.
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
    // Clients whose audio has already ended are left out and get no second message.
    for (const auto &client : clients)
        if (client->behaviour == PathBehaviour::Answer && !client->audioStopped)
            refuse(client.get(), message);
}

void SimulatedKiwi::sendText(const QString &text)
{
    for (const auto &client : clients)
        client->socket->sendTextMessage(text);
}

void SimulatedKiwi::sendBinary(const QByteArray &frame)
{
    for (const auto &client : clients)
        client->socket->sendBinaryMessage(frame);
}

// Erasing the entry destroys the client and its producer. The socket is deleted separately, once
// control is back in the event loop.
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
