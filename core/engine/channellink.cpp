#include "core/engine/receiverchannel_p.h"

#include "core/base/clock.h"
#include "core/base/frequency.h"
#include "core/base/peertext.h"
#include "core/base/timings.h"
#include "core/engine/receiverseats.h"
#include "core/link/evidencereport.h"
#include "core/link/framerules.h"
#include "core/link/receivercommands.h"
#include "core/link/refusal.h"
#include "core/store/goodreceiverfile.h"

#include <QUrl>
#include <QWebSocket>

void ReceiverChannelPrivate::connectReceiver()
{
    disconnectReceiver(false);
    resetLinkCounters();
    takeLinkEvent(LinkEvent::ConnectRequested);
    endpointIndex = 0;
    evidencePath = evidenceReportPath(qEnvironmentVariable("TORV_KIWI_STAGE_CAPTURE_DIR"), Clock::now());
    const QString frequency = formatFrequencyMhz(config.frequencyMhz);
    showStatus(QStringLiteral("Connecting — %1 MHz").arg(frequency));
    tell(QStringLiteral("Native Kiwi connection requested: %1:%2, %3 MHz.")
             .arg(loggedSettingText(config.host), QString::number(config.port), frequency));
    linkHostName = config.host;
    linkPortNumber = config.port;
    statusRedirects = 0;
    namedReceiverFollowed = false;
    lastSocketError.reset();
    takeReceiverStatus(ReceiverStatus());
    lookAtLinkReceiver();
}

void ReceiverChannelPrivate::lookAtLinkReceiver()
{
    const QString key = receiverKey(linkHostName.trimmed(), linkPortNumber);
    if (key == passwordsKey) {
        QTimer::singleShot(0, q, [this] { fetchReceiverStatus(); });
        return;
    }
    // Nothing kept for another receiver is sent while these are read.
    passwords = ReceiverPasswords();
    passwordsKey.clear();
    PasswordStore::read(services.passwordsPath, key, q, [this, key](const ReceiverPasswords &read, PasswordPlace) {
        // A later request for another receiver reads its own.
        if (key != receiverKey(linkHostName.trimmed(), linkPortNumber))
            return;
        passwords = read;
        passwordsKey = key;
        fetchReceiverStatus();
    });
}

void ReceiverChannelPrivate::disconnectReceiver(bool announce)
{
    endSession();
    const bool reconnectWasPlanned = cancelReconnect();
    takeLinkEvent(LinkEvent::Disconnected);
    probeTimer.stop();
    dropStatusRequest();
    if (socket)
        dropSocket(socket);
    resetDecoding();
    if (announce) {
        showStatus(QStringLiteral("Disconnected"));
        tell(QStringLiteral("Kiwi receiver disconnected."));
        if (reconnectWasPlanned)
            tell(QStringLiteral("Planned reconnection cancelled."));
    }
}

void ReceiverChannelPrivate::probeNextEndpoint()
{
    // A socket already exists when two connection requests came in the same
    // turn of the event loop; the first one's attempt goes on.
    if (!isProbing || socket)
        return;
    if (endpointIndex >= endpointPaths.size()) {
        takeLinkEvent(LinkEvent::PathsExhausted);
        showStatus(probeFailedText(lastSocketError, linkHostName));
        tell(probeFailedLine(lastSocketError, linkHostName));
        planReconnect(LinkEnd::of(lastLinkFault));
        return;
    }
    takeLinkEvent(LinkEvent::NextPath);
    endpointPath = endpointPaths.at(endpointIndex++);
    counts.endpointPath = endpointPath;
    // An IPv6 address goes in brackets, or its colons would read as the port's.
    const QString host = linkHostName.contains(QLatin1Char(':')) && !linkHostName.startsWith(QLatin1Char('['))
                             ? QStringLiteral("[%1]").arg(linkHostName)
                             : linkHostName;
    const QUrl url(QStringLiteral("ws://%1:%2%3").arg(host, QString::number(linkPortNumber), endpointPath),
                   QUrl::TolerantMode);

    auto *opened = new QWebSocket(QString(), QWebSocketProtocol::Version13, q);
    opened->setMaxAllowedIncomingFrameSize(FrameRules::largestMessageSize);
    opened->setMaxAllowedIncomingMessageSize(FrameRules::largestMessageSize);
    QObject::connect(opened, &QWebSocket::connected, q, [this, opened] { onSocketConnected(opened); });
    QObject::connect(opened, &QWebSocket::binaryMessageReceived, q,
                     [this, opened](const QByteArray &message) { onBinaryFrame(opened, message); });
    QObject::connect(opened, &QWebSocket::textMessageReceived, q,
                     [this, opened](const QString &text) { onTextFrame(opened, text); });
    QObject::connect(opened, &QWebSocket::disconnected, q, [this, opened] { onSocketDisconnected(opened); });
    QObject::connect(opened, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), q,
                     [this, opened] { onSocketError(opened); });
    socket = opened;

    tell(QStringLiteral("Kiwi WebSocket probe trying: %1").arg(url.toString()));
    showStatus(QStringLiteral("Connecting — trying %1").arg(endpointPath));
    probeTimer.start(Timings::current().link.openTimeoutMs);
    opened->open(url);
}

void ReceiverChannelPrivate::onProbeTimeout()
{
    if (!isProbing || !socket)
        return;
    if (sndVerified) {
        // A receiver that kicks a client stops the audio but keeps the
        // socket open; without this the stream would never end.
        tell(QStringLiteral("Kiwi SND stream stalled: no audio for 20 s."));
        endVerifiedStream(socket, LinkFault::Stalled);
        return;
    }
    lastLinkFault = linkState == LinkState::Opening ? LinkFault::NoAnswer : LinkFault::SocketSilent;
    tell(QStringLiteral("No verified SND data at %1; trying next endpoint.").arg(endpointPath));
    dropSocket(socket);
    probeNextEndpoint();
}

void ReceiverChannelPrivate::onSocketConnected(QWebSocket *opened)
{
    if (opened != socket)
        return;
    takeLinkEvent(LinkEvent::SocketOpened);
    tell(QStringLiteral("Kiwi WebSocket open: %1. Waiting for real SND data.").arg(endpointPath));
    sendReceiverCommands(opened);
    probeTimer.start(Timings::current().link.firstSndTimeoutMs);
    showStatus(QStringLiteral("WebSocket open — waiting for SND at %1").arg(endpointPath));
}

void ReceiverChannelPrivate::sendReceiverCommands(QWebSocket *opened)
{
    if (!opened || opened != socket)
        return;
    for (const QString &command :
         ReceiverCommands::opening(config.frequencyMhz, passwords.password, passwords.iplPassword)) {
        opened->sendTextMessage(command);
        tell(QStringLiteral("Kiwi WS sent: %1").arg(ReceiverCommands::shownInLog(command)));
    }
}

void ReceiverChannelPrivate::onSocketError(QWebSocket *failed)
{
    if (failed != socket)
        return;
    lastLinkFault = LinkFault::NetworkError;
    lastSocketError = failed->error();
    // The error text can quote the server's answer.
    tell(QStringLiteral("Kiwi WebSocket error at %1: %2").arg(endpointPath, safePeerText(failed->errorString())));
}

void ReceiverChannelPrivate::onSocketDisconnected(QWebSocket *closed)
{
    if (closed != socket) {
        closed->deleteLater();
        return;
    }
    probeTimer.stop();
    // The socket closes itself when a message passes its limit.
    if (closed->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        tell(QStringLiteral("Kiwi receiver dropped: it sent more than 1 MiB at once at %1.").arg(endpointPath));
    if (isProbing && !sndVerified) {
        // The error that may follow names the fault more closely.
        lastLinkFault = linkState == LinkState::Opening ? LinkFault::HandshakeFailure : LinkFault::ServerClosed;
        // A refused connection reports its error just after the close; the
        // socket stays current until the next turn so that its error is
        // logged.
        QTimer::singleShot(0, q, [this, closed] {
            if (closed != socket)
                return;
            dropSocket(closed);
            probeNextEndpoint();
        });
        return;
    }
    if (isProbing)
        endVerifiedStream(closed, LinkFault::ServerClosed);
    else
        dropSocket(closed);
}

void ReceiverChannelPrivate::endVerifiedStream(QWebSocket *ended, LinkFault fault)
{
    dropSocket(ended);
    endSession();
    takeLinkEvent(LinkEvent::StreamStopped);
    showStatus(QStringLiteral("Disconnected — verified SND stream ended"));
    tell(QStringLiteral("Verified Kiwi SND stream ended."));
    planReconnect(LinkEnd::of(fault));
}

void ReceiverChannelPrivate::endRefusedAttempt(const QString &text, const LinkEnd &cause)
{
    endAttempt(text);
    if (cause.refusal == Refusal::DailyLimit)
        Q_EMIT q->addressLimitReached(text);
    planReconnect(cause);
}

void ReceiverChannelPrivate::endAttempt(const QString &text)
{
    probeTimer.stop();
    dropStatusRequest();
    if (socket)
        dropSocket(socket);
    endSession();
    takeLinkEvent(LinkEvent::Refused);
    refusal = text;
    showStatus(text);
    tell(refusalLine(text));
}

void ReceiverChannelPrivate::followNamedReceiver(const QString &refusalText, const QString &url)
{
    const ReceiverAddress named = namedReceiver(url, config.port);
    if (namedReceiverFollowed || named.host.isEmpty()) {
        endRefusedAttempt(refusalText, LinkEnd::of(Refusal::Redirect));
        return;
    }
    namedReceiverFollowed = true;
    tell(QStringLiteral("%1; following it to %2:%3.").arg(refusalText, named.host, QString::number(named.port)));
    probeTimer.stop();
    if (socket)
        dropSocket(socket);
    endSession();
    // The named receiver is looked at and probed from its first path, as a
    // new request would be.
    takeLinkEvent(LinkEvent::ConnectRequested);
    resetLinkCounters();
    endpointIndex = 0;
    linkHostName = named.host;
    linkPortNumber = named.port;
    statusRedirects = 0;
    lookAtLinkReceiver();
}

void ReceiverChannelPrivate::dropSocket(QWebSocket *dropped)
{
    if (!dropped)
        return;
    if (dropped == socket)
        socket = nullptr;
    // Nothing the socket says from now on, the disconnection the abort
    // causes included, reaches the channel.
    QObject::disconnect(dropped, nullptr, q, nullptr);
    dropped->abort();
    dropped->deleteLater();
}

void ReceiverChannelPrivate::resetLinkCounters()
{
    counts = LinkCounters();
    lastKeepaliveMs = 0;
    frameLogLimit.reset(Timings::current().link.frameLogSummaryMs);
    frameLogTimer.stop();
    endpointPath.clear();
    receiverAdmitted = false;
    refusal.clear();
}

void ReceiverChannelPrivate::takeLinkEvent(LinkEvent event)
{
    const LinkState before = linkState;
    linkState = nextLinkState(linkState, event);
    isProbing = linkProbing(linkState);
    sndVerified = linkState == LinkState::Streaming;
    if (services.seats) {
        if (isProbing)
            services.seats->hold(config.receiverKey(), q);
        else
            services.seats->release(q);
    }
    if (linkState != before || event == LinkEvent::ConnectRequested)
        Q_EMIT q->stateChanged(linkState);
}
