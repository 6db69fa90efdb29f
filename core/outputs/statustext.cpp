#include "core/outputs/statustext.h"

#include <QDateTime>

namespace {

QString listeningLine(const BridgeState &state)
{
    return QStringLiteral("Bridge: Listening on 127.0.0.1:%1 \u2014 %2 client(s)")
        .arg(state.port)
        .arg(state.clients);
}

QString lastOutputLine(const BridgeState &state)
{
    if (state.lastOutputMs <= 0)
        return QStringLiteral("Last output: None");
    const QString time = QDateTime::fromMSecsSinceEpoch(state.lastOutputMs, Qt::UTC)
                             .toString(QStringLiteral("HH:mm:ss 'UTC'"));
    return QStringLiteral("Last output: %1 \u2014 %2 FT8 decodes sent")
        .arg(time)
        .arg(state.lastOutputCount);
}

QString lastErrorLine(const BridgeState &state)
{
    const QString error = state.lastError.trimmed();
    return QStringLiteral("Last error: %1").arg(error.isEmpty() ? QStringLiteral("None") : error);
}

} // namespace

QString bridgeStatusText(const BridgeState &state)
{
    if (state.listening)
        return listeningLine(state) + QLatin1Char('\n') + lastOutputLine(state);
    return QStringLiteral("Bridge: Stopped\n") + lastErrorLine(state);
}

QString attachmentTestText(const BridgeState &state)
{
    if (!state.listening)
        return QStringLiteral("The local WSJT bridge is stopped.");
    return QStringLiteral("Listening on 127.0.0.1:%1\nConnected WSJT clients: %2\n"
                          "Ready handshake: TORVBRIDGE2|READY")
        .arg(state.port)
        .arg(state.clients);
}
