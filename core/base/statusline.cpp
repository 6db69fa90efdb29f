#include "core/base/statusline.h"

#include <QDateTime>

namespace {

QString connectedText(bool connected)
{
    return connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected");
}

} // namespace

QString statusLineText(bool sndVerified, int bridgeClientCount, qint64 sessionDecodes)
{
    return QStringLiteral("Kiwi %1 | Bridge %2 | TDecodes %3")
        .arg(connectedText(sndVerified), connectedText(bridgeClientCount > 0))
        .arg(sessionDecodes);
}

QString channelsStatusLineText(int streaming, int channels, int bridgeClientCount, qint64 sessionDecodes)
{
    return QStringLiteral("Kiwi %1/%2 | Bridge %3 | TDecodes %4")
        .arg(QString::number(streaming), QString::number(channels), connectedText(bridgeClientCount > 0))
        .arg(sessionDecodes);
}

QString statusReferenceText()
{
    return QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 999999");
}

QString activityLine(const QDateTime &localTime, const QString &text)
{
    return localTime.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + text;
}
