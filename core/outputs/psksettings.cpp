#include "core/outputs/psksettings.h"

#include "core/base/peertext.h"
#include "core/outputs/pskreporterformat.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace {

const QString enabledKey = QStringLiteral("psk/enabled");
const QString callKey = QStringLiteral("psk/call");
const QString gridKey = QStringLiteral("psk/grid");
const QString antennaKey = QStringLiteral("psk/antenna");
const QString testKey = QStringLiteral("psk/test");
const QString serverKey = QStringLiteral("psk/server");

constexpr quint16 testPort = 14739;

QUrl serverUrl(const QString &server)
{
    const QUrl url(QStringLiteral("udp://") + server, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.port() > 0 && url.path().isEmpty() ? url : QUrl();
}

} // namespace

bool PskReporterSettings::operator==(const PskReporterSettings &other) const
{
    return enabled == other.enabled && call == other.call && grid == other.grid && antenna == other.antenna
        && test == other.test && server == other.server;
}

QString PskReporterSettings::problem() const
{
    if (call.size() > longestReceiverCall)
        return QStringLiteral("The receiver callsign is too long: at most %1 characters.").arg(longestReceiverCall);
    if (!isReceiverCall(call))
        return QStringLiteral("The receiver callsign must be given, in letters, digits and \"/\".");
    if (!isLocator(grid))
        return QStringLiteral("The receiver locator must be 4 or 6 Maidenhead characters, such as FN42 or FN42hn.");
    const int antennaBytes = antenna.toUtf8().size();
    if (antennaBytes > PskReporter::longestAntennaBytes)
        return QStringLiteral("The antenna text is too long: PSK Reporter takes at most %1 bytes of UTF-8 "
                              "(%1 plain letters, fewer in other scripts); this one has %2.")
            .arg(PskReporter::longestAntennaBytes)
            .arg(antennaBytes);
    if (host().isEmpty())
        return QStringLiteral("The server \"%1\" is not host:port.").arg(loggedSettingText(server));
    return {};
}

QString PskReporterSettings::host() const
{
    return serverUrl(server).host();
}

quint16 PskReporterSettings::port() const
{
    return test ? testPort : quint16(serverUrl(server).port());
}

PskReporterSettings PskReporterSettings::read(const QSettings &store)
{
    PskReporterSettings settings;
    settings.enabled = store.value(enabledKey, false).toBool();
    settings.call = store.value(callKey).toString().trimmed();
    settings.grid = store.value(gridKey).toString().trimmed();
    settings.antenna = store.value(antennaKey).toString().trimmed();
    settings.test = store.value(testKey, false).toBool();
    const QString server = store.value(serverKey).toString().trimmed();
    if (!server.isEmpty())
        settings.server = server;
    return settings;
}

void PskReporterSettings::write(QSettings &store) const
{
    store.setValue(enabledKey, enabled);
    store.setValue(callKey, call);
    store.setValue(gridKey, grid);
    store.setValue(antennaKey, antenna);
    store.setValue(testKey, test);
    store.setValue(serverKey, server);
    store.sync();
}

PskReporterSettings withReceiverDefaults(PskReporterSettings settings, const QString &statusGrid,
                                         const QString &statusName, const QString &statusAntenna)
{
    const QString grid = statusGrid.trimmed();
    if (settings.grid.isEmpty())
        settings.grid = isLocator(grid.left(6)) ? grid.left(6) : isLocator(grid.left(4)) ? grid.left(4) : QString();
    if (settings.antenna.isEmpty()) {
        QStringList parts{statusName.trimmed(), statusAntenna.trimmed()};
        parts.removeAll(QString());
        settings.antenna = parts.join(QStringLiteral(", "));
    }
    return settings;
}

bool isReceiverCall(const QString &call)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.*[0-9])(?=.*[A-Za-z])[A-Za-z0-9/]{3,%1}$").arg(longestReceiverCall));
    return pattern.match(call).hasMatch();
}

bool isLocator(const QString &grid)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Ra-r]{2}[0-9]{2}([A-Xa-x]{2})?$"));
    return pattern.match(grid).hasMatch();
}
