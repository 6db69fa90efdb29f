#include "core/link/receiverstatus.h"

#include "core/base/frequency.h"
#include "core/base/peertext.h"

#include <QList>
#include <cmath>
#include <QStringList>

namespace {

std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

// "<lo>-<hi>" in whole hertz, lo not above hi.
std::optional<BandRange> bandRange(const QString &text)
{
    const QStringList ends = text.split(QLatin1Char('-'));
    bool lowOk = false;
    bool highOk = false;
    const qint64 low = ends.value(0).toLongLong(&lowOk);
    const qint64 high = ends.value(1).toLongLong(&highOk);
    if (ends.size() != 2 || !lowOk || !highOk || low < 0 || high <= low)
        return std::nullopt;
    return BandRange{low, high};
}

// Megahertz with no more decimals than the hertz need: "30", "144.03".
QString compactMhz(qint64 hz)
{
    QString text = QString::number(hz / 1e6, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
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
        else if (key == "bands")
            status.bands = bandRange(value);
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

QString tuningRangeText(double frequencyMhz, const std::optional<BandRange> &bands)
{
    // The dial is tuned in whole hertz; binary rounding must not push a
    // range's own end out of it.
    const qint64 hz = std::llround(frequencyMhz * 1e6);
    const QString frequency = formatFrequencyMhz(frequencyMhz);
    if (bands) {
        if (hz >= bands->lowHz && hz <= bands->highHz)
            return QString();
        return QStringLiteral("%1 MHz is outside this receiver's range of %2\u2013%3 MHz.")
            .arg(frequency, compactMhz(bands->lowHz), compactMhz(bands->highHz));
    }
    if (hz <= kiwiHighestHz)
        return QString();
    return QStringLiteral("%1 MHz is above the 0\u2013%2 MHz a KiwiSDR tunes; this receiver did not say "
                          "its own range.")
        .arg(frequency, compactMhz(kiwiHighestHz));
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
