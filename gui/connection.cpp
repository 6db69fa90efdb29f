#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/peertext.h"
#include "core/base/timings.h"
#include "core/decode/capture.h"
#include "core/link/evidencereport.h"
#include "core/link/framerules.h"
#include "core/store/goodreceiverfile.h"
#include "core/link/linkstate.h"
#include "core/link/receivercommands.h"
#include "core/link/refusal.h"
#include "core/link/statusanswer.h"
#include "core/base/frequency.h"

#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

void MainWindow::connectReceiver()
{
    disconnectReceiver(false);
    resetLinkCounters();
    takeLinkEvent(LinkEvent::ConnectRequested);
    endpointIndex = 0;
    evidencePath = evidenceReportPath(qEnvironmentVariable("TORV_KIWI_STAGE_CAPTURE_DIR"),
                                      Clock::now());
    const QString frequency = formatFrequencyMhz(frequencyMhz);
    showReceiverStatus(QStringLiteral("Connecting — %1 MHz").arg(frequency));
    logActivity(QStringLiteral("Native Kiwi connection requested: %1:%2, %3 MHz.")
                    .arg(kiwiHost, QString::number(kiwiPort), frequency));
    // A connection request settles the dial frequency of the decodes to come.
    sendWsjtxStatus();
    linkHost = kiwiHost;
    linkPort = kiwiPort;
    statusRedirects = 0;
    namedReceiverFollowed = false;
    receiverStatus = ReceiverStatus();
    takeReceiverStatus(receiverStatus);
    lookAtLinkReceiver();
}

void MainWindow::lookAtLinkReceiver()
{
    const QString key = receiverKey(linkHost.trimmed(), linkPort);
    if (key == receiverPasswordsKey) {
        QTimer::singleShot(0, this, [this] { fetchReceiverStatus(); });
        return;
    }
    // Nothing kept for another receiver is sent while these are read.
    receiverPasswords = ReceiverPasswords();
    receiverPasswordsKey.clear();
    PasswordStore::read(receiverPasswordsPath(), key, this,
                        [this, key](const ReceiverPasswords &passwords, PasswordPlace) {
                            // A later request for another receiver reads its own.
                            if (key != receiverKey(linkHost.trimmed(), linkPort))
                                return;
                            receiverPasswords = passwords;
                            receiverPasswordsKey = key;
                            fetchReceiverStatus();
                        });
}

void MainWindow::disconnectReceiver(bool announce)
{
    recordCompletedSession();
    const bool reconnectPlanned = cancelReconnect();
    takeLinkEvent(LinkEvent::Disconnected);
    probeTimer->stop();
    dropStatusRequest();
    if (kiwiSocket)
        dropSocket(kiwiSocket);
    capture->resetCapture();
    if (announce) {
        showReceiverStatus(QStringLiteral("Disconnected"));
        logActivity(QStringLiteral("Kiwi receiver disconnected."));
        if (reconnectPlanned)
            logActivity(QStringLiteral("Planned reconnection cancelled."));
    }
}

void MainWindow::showReceiverStatus(const QString &text)
{
    if (receiverStatusLabel)
        receiverStatusLabel->setText(text.isEmpty() ? receiverStatusText() : text);
    updateStatusLine();
}

QString MainWindow::receiverStatusText() const
{
    if (reconnectTimer->isActive())
        return reconnectingText(reconnectDueMs - Clock::nowMs(), reconnectAttempts);
    return connectionText({sndVerified, probing, frequencyMhz, currentEndpointPath, sndFrames,
                           rxBytes, otherFrames, lastFrameSize});
}

void MainWindow::beginReceiverSession()
{
    const QString host = kiwiHost.trimmed();
    if (sessionActive || host.isEmpty())
        return;
    sessionActive = true;
    sessionHost = host;
    sessionPort = kiwiPort;
    sessionFrequencyMhz = frequencyMhz;
    sessionStartMs = Clock::nowMs();
    sessionDecodes = 0;
    reconnectAttempts = 0;
    updateStatusLine();
    refreshStatusLogView();
}

void MainWindow::probeNextEndpoint()
{
    // A socket already exists when two connection requests came in the same
    // turn of the event loop; the first one's attempt goes on.
    if (!probing || kiwiSocket)
        return;
    if (endpointIndex >= sndEndpointPaths.size()) {
        takeLinkEvent(LinkEvent::PathsExhausted);
        showReceiverStatus(QStringLiteral("Failed — no Kiwi SND endpoint produced data"));
        logActivity(QStringLiteral("Kiwi WebSocket probe failed for all tested endpoints."));
        planReconnect(LinkEnd::of(lastLinkFault));
        return;
    }
    takeLinkEvent(LinkEvent::NextPath);
    currentEndpointPath = sndEndpointPaths.at(endpointIndex++);
    const QUrl url(QStringLiteral("ws://%1:%2%3")
                       .arg(linkHost, QString::number(linkPort), currentEndpointPath),
                   QUrl::TolerantMode);

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    socket->setMaxAllowedIncomingFrameSize(FrameRules::largestMessageSize);
    socket->setMaxAllowedIncomingMessageSize(FrameRules::largestMessageSize);
    connect(socket, &QWebSocket::connected, this, [this, socket] { onSocketConnected(socket); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &message) { onBinaryFrame(socket, message); });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { onTextFrame(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketDisconnected(socket); });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this, socket] { onSocketError(socket); });
    kiwiSocket = socket;

    logActivity(QStringLiteral("Kiwi WebSocket probe trying: %1").arg(url.toString()));
    showReceiverStatus(QStringLiteral("Connecting — trying %1").arg(currentEndpointPath));
    probeTimer->start(Timings::current().link.openTimeoutMs);
    socket->open(url);
}

void MainWindow::onProbeTimeout()
{
    if (!probing || !kiwiSocket)
        return;
    if (sndVerified) {
        // A receiver that kicks a client stops the audio but keeps the
        // socket open; without this the stream would never end.
        logActivity(QStringLiteral("Kiwi SND stream stalled: no audio for 20 s."));
        endVerifiedStream(kiwiSocket, LinkFault::Stalled);
        return;
    }
    lastLinkFault = linkState == LinkState::Opening ? LinkFault::NoAnswer : LinkFault::SocketSilent;
    logActivity(QStringLiteral("No verified SND data at %1; trying next endpoint.")
                    .arg(currentEndpointPath));
    dropSocket(kiwiSocket);
    probeNextEndpoint();
}

void MainWindow::onSocketConnected(QWebSocket *socket)
{
    if (socket != kiwiSocket)
        return;
    takeLinkEvent(LinkEvent::SocketOpened);
    logActivity(QStringLiteral("Kiwi WebSocket open: %1. Waiting for real SND data.")
                    .arg(currentEndpointPath));
    sendReceiverCommands(socket);
    probeTimer->start(Timings::current().link.firstSndTimeoutMs);
    showReceiverStatus(QStringLiteral("WebSocket open — waiting for SND at %1").arg(currentEndpointPath));
}

void MainWindow::sendReceiverCommands(QWebSocket *socket)
{
    if (!socket || socket != kiwiSocket)
        return;
    for (const QString &command : ReceiverCommands::opening(frequencyMhz, receiverPasswords.password,
                                                            receiverPasswords.iplPassword)) {
        socket->sendTextMessage(command);
        logActivity(QStringLiteral("Kiwi WS sent: %1").arg(ReceiverCommands::shownInLog(command)));
    }
}

void MainWindow::onSocketError(QWebSocket *socket)
{
    if (socket != kiwiSocket)
        return;
    lastLinkFault = LinkFault::NetworkError;
    // The error text can quote the server's answer.
    logActivity(QStringLiteral("Kiwi WebSocket error at %1: %2")
                    .arg(currentEndpointPath, safePeerText(socket->errorString())));
}

void MainWindow::onSocketDisconnected(QWebSocket *socket)
{
    if (socket != kiwiSocket) {
        socket->deleteLater();
        return;
    }
    probeTimer->stop();
    // The socket closes itself when a message passes its limit.
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        logActivity(QStringLiteral("Kiwi receiver dropped: it sent more than 1 MiB at once at %1.")
                        .arg(currentEndpointPath));
    if (probing && !sndVerified) {
        // The error that may follow names the fault more closely.
        lastLinkFault = linkState == LinkState::Opening ? LinkFault::HandshakeFailure
                                                         : LinkFault::ServerClosed;
        // A refused connection reports its error just after the close; the
        // socket stays current until the next turn so that its error is
        // logged.
        QTimer::singleShot(0, this, [this, socket] {
            if (socket != kiwiSocket)
                return;
            dropSocket(socket);
            probeNextEndpoint();
        });
        return;
    }
    if (probing)
        endVerifiedStream(socket, LinkFault::ServerClosed);
    else
        dropSocket(socket);
}

void MainWindow::endVerifiedStream(QWebSocket *socket, LinkFault fault)
{
    dropSocket(socket);
    recordCompletedSession();
    takeLinkEvent(LinkEvent::StreamStopped);
    showReceiverStatus(QStringLiteral("Disconnected — verified SND stream ended"));
    logActivity(QStringLiteral("Verified Kiwi SND stream ended."));
    planReconnect(LinkEnd::of(fault));
}

void MainWindow::endRefusedAttempt(const QString &text, const LinkEnd &cause)
{
    probeTimer->stop();
    dropStatusRequest();
    if (kiwiSocket)
        dropSocket(kiwiSocket);
    recordCompletedSession();
    takeLinkEvent(LinkEvent::Refused);
    receiverRefusalText = text;
    showReceiverStatus(text);
    logActivity(refusalLine(text));
    refreshStatusLogView();
    planReconnect(cause);
}

void MainWindow::followNamedReceiver(const QString &refusal, const QString &url)
{
    const ReceiverAddress named = namedReceiver(url, kiwiPort);
    if (namedReceiverFollowed || named.host.isEmpty()) {
        endRefusedAttempt(refusal, LinkEnd::of(Refusal::Redirect));
        return;
    }
    namedReceiverFollowed = true;
    logActivity(QStringLiteral("%1; following it to %2:%3.")
                    .arg(refusal, named.host, QString::number(named.port)));
    probeTimer->stop();
    if (kiwiSocket)
        dropSocket(kiwiSocket);
    recordCompletedSession();
    // The named receiver is looked at and probed from its first path, as a
    // new request would be.
    takeLinkEvent(LinkEvent::ConnectRequested);
    resetLinkCounters();
    endpointIndex = 0;
    linkHost = named.host;
    linkPort = named.port;
    statusRedirects = 0;
    lookAtLinkReceiver();
}

void MainWindow::dropSocket(QWebSocket *socket)
{
    if (!socket)
        return;
    if (socket == kiwiSocket)
        kiwiSocket = nullptr;
    // Nothing the socket says from now on, the disconnection the abort
    // causes included, reaches the window.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void MainWindow::resetLinkCounters()
{
    rxFrames = 0;
    rxBytes = 0;
    sndFrames = 0;
    otherFrames = 0;
    lastFrameSize = 0;
    lastKeepaliveMs = 0;
    lastSndSequence.reset();
    frameLogLimit.reset(Timings::current().link.frameLogSummaryMs);
    frameLogTimer->stop();
    currentEndpointPath.clear();
    receiverAdmitted = false;
    receiverRefusalText.clear();
}

void MainWindow::takeLinkEvent(LinkEvent event)
{
    linkState = nextLinkState(linkState, event);
    probing = linkProbing(linkState);
    sndVerified = linkState == LinkState::Streaming;
}
