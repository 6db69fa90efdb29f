#include "core/store/profile.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <limits>

bool readWholeNumber(const QJsonValue &value, int &number)
{
    if (!value.isDouble())
        return false;
    const double raw = value.toDouble();
    if (std::trunc(raw) != raw || raw < std::numeric_limits<int>::min()
        || raw > std::numeric_limits<int>::max())
        return false;
    number = static_cast<int>(raw);
    return true;
}

Profile Profile::merged(const QJsonObject &object) const
{
    Profile result = *this;
    auto takeText = [&object](const char *key, QString &member) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            member = value.toString();
    };
    takeText("Serial", result.serial);
    takeText("Host", result.host);
    readWholeNumber(object.value(QLatin1String("Port")), result.port);
    const QJsonValue proxy = object.value(QLatin1String("UseProxy"));
    if (proxy.isBool())
        result.useProxy = proxy.toBool();
    takeText("Jt9Path", result.jt9Path);
    readWholeNumber(object.value(QLatin1String("BridgePort")), result.bridgePort);
    return result;
}

QStringList Profile::mistypedKeys(const QJsonObject &object)
{
    QStringList keys;
    for (const char *key : {"Serial", "Host", "Port", "UseProxy", "Jt9Path", "BridgePort"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        const QLatin1String name(key);
        int number = 0;
        const bool fits = name == QLatin1String("UseProxy") ? value.isBool()
                          : name.endsWith(QLatin1String("Port")) ? readWholeNumber(value, number)
                                                                  : value.isString();
        if (!value.isUndefined() && !fits)
            keys << name;
    }
    return keys;
}

QJsonObject Profile::toJson() const
{
    return QJsonObject{
        {QStringLiteral("Serial"), serial},         {QStringLiteral("Host"), host},
        {QStringLiteral("Port"), port},             {QStringLiteral("UseProxy"), useProxy},
        {QStringLiteral("Jt9Path"), jt9Path},       {QStringLiteral("BridgePort"), bridgePort},
    };
}

bool Profile::operator==(const Profile &other) const
{
    return serial == other.serial && host == other.host && port == other.port
           && useProxy == other.useProxy && jt9Path == other.jt9Path
           && bridgePort == other.bridgePort;
}

QByteArray indentedJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
