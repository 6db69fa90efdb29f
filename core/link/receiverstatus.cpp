#include "core/link/receiverstatus.h"

#include "core/base/peertext.h"

#include <QList>
#include <QStringList>

namespace {

std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

ReceiverStatus parseReceiverStatus(const QByteArray &answer)
{
    ReceiverStatus status;
    const QList<QByteArray> lines = answer.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        // The values go to windows and files as the receiver wrote them.
        const QString value = safePeerText(QString::fromUtf8(line.mid(equals + 1)).trimmed());
        if (key == "status" || key == "offline")
            status.present = true;
        if (key == "offline")
            status.offline = value == QLatin1String("yes");
        else if (key == "auth")
            status.passwordOnly = value == QLatin1String("password");
        else if (key == "name")
            status.name = value;
        else if (key == "loc")
            status.location = value;
        else if (key == "grid")
            status.grid = value == QLatin1String("(none)") ? QString() : value;
        else if (key == "users")
            status.users = number(value);
        else if (key == "users_max")
            status.usersMax = number(value);
        else if (key == "ext_api")
            status.extApi = number(value);
        else if (key == "sw_version")
            status.swVersion = value;
        else if (key == "antenna")
            status.antenna = value;
    }
    return status.present ? status : ReceiverStatus();
}

QString statusStopText(const ReceiverStatus &status)
{
    if (status.offline)
        return QStringLiteral("Receiver offline");
    if (status.extApi == 0)
        return QStringLiteral("The receiver's operator admits no app connections");
    return QString();
}

QString receiverFactsText(const ReceiverStatus &status)
{
    QStringList lines;
    if (!status.name.isEmpty())
        lines << QStringLiteral("Name: ") + status.name;
    if (!status.location.isEmpty())
        lines << QStringLiteral("Location: ") + status.location;
    if (!status.grid.isEmpty())
        lines << QStringLiteral("Grid: ") + status.grid;
    if (status.users && status.usersMax)
        lines << QStringLiteral("Users: %1/%2").arg(*status.users).arg(*status.usersMax);
    if (!status.swVersion.isEmpty())
        lines << QStringLiteral("Firmware: ") + status.swVersion;
    return lines.join(QLatin1Char('\n'));
}

QStringList receiverStatusLines(const QString &name, const QString &grid)
{
    QStringList lines;
    if (!name.isEmpty())
        lines << QStringLiteral("Receiver name: ") + name;
    if (!grid.isEmpty())
        lines << QStringLiteral("Receiver grid: ") + grid;
    return lines;
}
