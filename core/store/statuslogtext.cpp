#include "core/store/statuslogtext.h"
#include "core/base/duration.h"
#include "core/base/frequency.h"

#include <QDir>
#include <QStringList>

QString statusLogWindowText(const QString &dataFile, const std::optional<ReceiverSession> &current,
                            const QString &audioTiming, qint64 nowMs, const QStringList &receiverLines,
                            const QString &historyText)
{
    QStringList lines{
        QStringLiteral("TORV FARLISTEN STATUS LOG"),
        QStringLiteral("Data file: ") + QDir::toNativeSeparators(dataFile),
        QString(),
        QStringLiteral("CURRENT CONNECTION"),
    };
    if (current) {
        lines << QStringLiteral("Receiver: %1:%2").arg(current->host, QString::number(current->port))
              << QStringLiteral("Frequency: %1 MHz").arg(formatFrequencyMhz(current->frequencyMhz))
              << QStringLiteral("Audio rate: ") + audioTiming
              << QStringLiteral("Connected since UTC: ") + utcIsoText(current->startMs)
              << QStringLiteral("Elapsed: ")
                     + formatDuration(elapsedSeconds(current->startMs, nowMs))
              << QStringLiteral("Session decodes: %1").arg(current->decodes);
    } else {
        lines << QStringLiteral("Disconnected");
    }
    lines << receiverLines << QString() << historyText;
    return lines.join(QLatin1Char('\n'));
}
