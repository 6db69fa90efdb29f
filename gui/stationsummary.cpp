#include "gui/stationsummary.h"
#include "core/link/receiverstatus.h"

#include "core/base/duration.h"
#include "core/base/frequency.h"

#include <QDateTime>

namespace {

const QString none = QStringLiteral("--");

QString orNone(const std::optional<int> &value)
{
    return value ? QString::number(*value) : none;
}

QString pskReporterText(const StationState &state)
{
    if (!state.pskReporterOn)
        return QStringLiteral("off");
    const QString sent = QStringLiteral("%1 spots sent").arg(state.pskSpotsSent);
    if (state.pskLastSentMs <= 0)
        return sent;
    const QString last = QDateTime::fromMSecsSinceEpoch(state.pskLastSentMs, Qt::UTC).toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("%1, last %2 UTC").arg(sent, last);
}

} // namespace

QString stationSummaryText(const StationState &state)
{
    const bool session = state.sessionActive;
    const QString receiver = session ? QStringLiteral("%1:%2").arg(state.sessionHost, QString::number(state.sessionPort))
                                     : QStringLiteral("Disconnected");
    const QString frequency =
        session ? QStringLiteral("%1 MHz").arg(formatFrequencyMhz(state.sessionFrequencyMhz)) : none;
    const QString connected = session ? formatDuration(state.connectedSeconds) : none;
    const QString bridge = state.bridgeListening
                               ? QStringLiteral("Listening \u2014 %1 client(s)").arg(state.bridgeClients)
                               : QStringLiteral("Stopped");
    const LatestPeriod &latest = state.latest;
    QStringList lines{QStringLiteral("Receiver: %1").arg(receiver)};
    lines << receiverStatusLines(state.receiverName, state.receiverGrid);
    return (lines + QStringList{
        QStringLiteral("Frequency: %1").arg(frequency),
        QStringLiteral("Audio rate: %1").arg(session ? state.audioTiming : none),
        QStringLiteral("Connected time: %1").arg(connected),
        QStringLiteral("Session decodes: %1").arg(state.sessionDecodes),
        QStringLiteral("Latest FT8 period: %1").arg(latest.label.isEmpty() ? none : latest.label),
        QStringLiteral("Latest-period decodes: %1").arg(latest.decodes),
        QStringLiteral("Strongest / weakest SNR: %1 / %2 dB")
            .arg(orNone(latest.strongestSnr), orNone(latest.weakestSnr)),
        QStringLiteral("Local WSJT bridge: %1").arg(bridge),
        QStringLiteral("PSK Reporter: %1").arg(pskReporterText(state)),
    })
        .join(QLatin1Char('\n'));
}
