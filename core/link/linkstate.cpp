#include "core/link/linkstate.h"
#include "core/base/frequency.h"
#include "core/base/peertext.h"

QString connectionText(const LinkSnapshot &link)
{
    const QString frequency = formatFrequencyMhz(link.frequencyMhz);
    if (link.sndVerified)
        return QStringLiteral("Connected — %1 MHz\nEndpoint: %2\nSND: %3 frames   %4 MB\n"
                              "Other: %5   Last: %6 bytes")
            .arg(frequency, link.endpointPath, QString::number(link.sndFrames),
                 QString::number(double(link.rxBytes) / 1048576.0, 'f', 2),
                 QString::number(link.otherFrames), QString::number(link.lastFrameSize));
    if (link.probing)
        return QStringLiteral("Connecting — %1 MHz\nEndpoint: %2\nNo verified SND data yet.")
            .arg(frequency,
                 link.endpointPath.isEmpty() ? QStringLiteral("--") : link.endpointPath);
    return QStringLiteral("Disconnected");
}

LinkState nextLinkState(LinkState state, LinkEvent event)
{
    switch (event) {
    case LinkEvent::ConnectRequested:
        return LinkState::Opening;
    case LinkEvent::Disconnected:
        return LinkState::Idle;
    case LinkEvent::NextPath:
        return state == LinkState::AwaitingSnd ? LinkState::Opening : state;
    case LinkEvent::SocketOpened:
        return state == LinkState::Opening ? LinkState::AwaitingSnd : state;
    case LinkEvent::FirstAudio:
        // Audio on the current socket is audio, whether or not its connected
        // signal was seen first.
        return state == LinkState::Opening || state == LinkState::AwaitingSnd ? LinkState::Streaming
                                                                              : state;
    case LinkEvent::PathsExhausted:
        return state == LinkState::Opening || state == LinkState::AwaitingSnd ? LinkState::Ended
                                                                              : state;
    case LinkEvent::Refused:
        return linkProbing(state) ? LinkState::Ended : state;
    case LinkEvent::StreamStopped:
        return state == LinkState::Streaming ? LinkState::Ended : state;
    }
    return state;
}

bool linkProbing(LinkState state)
{
    return state == LinkState::Opening || state == LinkState::AwaitingSnd
        || state == LinkState::Streaming;
}

QString socketErrorCause(QAbstractSocket::SocketError error, const QString &host)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("host not found: %1").arg(safePeerText(host));
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("closed by the receiver");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("timed out");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("network unreachable");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("not permitted by the system");
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("the network proxy failed");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed");
    default:
        return QString();
    }
}

namespace {

QString withCause(const QString &text, std::optional<QAbstractSocket::SocketError> error, const QString &host)
{
    const QString cause = error ? socketErrorCause(*error, host) : QString();
    return cause.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, cause);
}

} // namespace

QString probeFailedText(std::optional<QAbstractSocket::SocketError> error, const QString &host)
{
    return withCause(QStringLiteral("Failed \u2014 no Kiwi SND endpoint produced data"), error, host);
}

QString probeFailedLine(std::optional<QAbstractSocket::SocketError> error, const QString &host)
{
    return withCause(QStringLiteral("Kiwi WebSocket probe failed for all tested endpoints"), error, host)
           + QLatin1Char('.');
}
