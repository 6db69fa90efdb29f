#include "core/outputs/wsjtxsettings.h"

#include "core/base/peertext.h"
#include "core/outputs/psksettings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString enabledKey = QStringLiteral("udp/enabled");
const QString addressKey = QStringLiteral("udp/address");
const QString portKey = QStringLiteral("udp/port");
const QString idKey = QStringLiteral("udp/id");
const QString myCallKey = QStringLiteral("udp/myCall");
const QString myGridKey = QStringLiteral("udp/myGrid");

QString textOr(const QSettings &store, const QString &key, const QString &fallback)
{
    const QString text = store.value(key).toString().trimmed();
    return text.isEmpty() ? fallback : text;
}

} // namespace

bool WsjtxUdpSettings::operator==(const WsjtxUdpSettings &other) const
{
    return sameStream(other) && myCall == other.myCall && myGrid == other.myGrid;
}

bool WsjtxUdpSettings::sameStream(const WsjtxUdpSettings &other) const
{
    return enabled == other.enabled && address == other.address && port == other.port
        && id == other.id;
}

QString WsjtxUdpSettings::problem() const
{
    if (QHostAddress(address).isNull() && !isHostName(address))
        return QStringLiteral("The server address \"%1\" is neither an IP address nor a host name.")
            .arg(loggedSettingText(address));
    if (port < 1 || port > 65535)
        return QStringLiteral("The port %1 cannot be used; it must be from 1 to 65535.").arg(port);
    if (id.trimmed().isEmpty())
        return QStringLiteral("The id must not be empty.");
    // Listeners show and log these; both may be left empty.
    if (myCall.size() > longestReceiverCall)
        return QStringLiteral("My call is too long: at most %1 characters.").arg(longestReceiverCall);
    if (!myCall.isEmpty() && !isReceiverCall(myCall))
        return QStringLiteral("My call must be letters, digits and \"/\", such as K1ABC.");
    if (!myGrid.isEmpty() && !isLocator(myGrid))
        return QStringLiteral("My grid must be 4 or 6 Maidenhead characters, such as FN42 or FN42hn.");
    return {};
}

WsjtxUdpSettings WsjtxUdpSettings::read(const QSettings &store)
{
    WsjtxUdpSettings settings;
    settings.enabled = store.value(enabledKey, false).toBool();
    settings.address = textOr(store, addressKey, settings.address);
    bool isNumber = false;
    const int port = store.value(portKey).toInt(&isNumber);
    if (isNumber)
        settings.port = port;
    settings.id = textOr(store, idKey, settings.id);
    settings.myCall = store.value(myCallKey).toString().trimmed();
    settings.myGrid = store.value(myGridKey).toString().trimmed();
    return settings;
}

void WsjtxUdpSettings::write(QSettings &store) const
{
    store.setValue(enabledKey, enabled);
    store.setValue(addressKey, address);
    store.setValue(portKey, port);
    store.setValue(idKey, id);
    store.setValue(myCallKey, myCall);
    store.setValue(myGridKey, myGrid);
    store.sync();
}

bool isHostName(const QString &text)
{
    // Labels of letters, digits and inner hyphens, up to 63 characters each,
    // joined by dots, at most 253 in all; a trailing dot is allowed.
    static const QString label = QStringLiteral("[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?");
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.{1,253}\\.?$)%1(\\.%1)*\\.?$").arg(label));
    return pattern.match(text).hasMatch();
}
