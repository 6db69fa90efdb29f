#include "core/store/statuslogtext.h"
#include "core/base/duration.h"
#include "core/base/frequency.h"

#include <QDir>
#include <QStringList>

QString statusLogWindowText(const QString &dataFile, const QList<ConnectionSection> &connections, qint64 nowMs,
                            const QString &historyText)
{
    QStringList lines{
        QStringLiteral("TORV FARLISTEN STATUS LOG"),
        QStringLiteral("Data file: ") + QDir::toNativeSeparators(dataFile),
    };
    for (const ConnectionSection &connection : connections) {
        lines << QString()
              << (connection.label.isEmpty() ? QStringLiteral("CURRENT CONNECTION")
                                             : QStringLiteral("CURRENT CONNECTION — %1").arg(connection.label));
        if (const std::optional<ReceiverSession> &current = connection.current) {
            lines << QStringLiteral("Receiver: %1:%2").arg(current->host, QString::number(current->port))
                  << QStringLiteral("Frequency: %1 MHz").arg(formatFrequencyMhz(current->frequencyMhz))
                  << QStringLiteral("Audio rate: ") + connection.audioTiming
                  << QStringLiteral("Connected since UTC: ") + utcIsoText(current->startMs)
                  << QStringLiteral("Elapsed: ") + formatDuration(elapsedSeconds(current->startMs, nowMs))
                  << QStringLiteral("Session decodes: %1").arg(current->decodes);
        } else {
            lines << QStringLiteral("Disconnected");
        }
        lines << connection.receiverLines;
    }
    lines << QString() << historyText;
    return lines.join(QLatin1Char('\n'));
}

QString statusLogWindowText(const QString &dataFile, const std::optional<ReceiverSession> &current,
                            const QString &audioTiming, qint64 nowMs, const QStringList &receiverLines,
                            const QString &historyText)
{
    return statusLogWindowText(dataFile, {{QString(), current, audioTiming, receiverLines}}, nowMs, historyText);
}
