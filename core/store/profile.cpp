#include "core/store/profile.h"

#include "core/base/frequency.h"
#include "core/base/peertext.h"

#include <QJsonArray>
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

namespace {

const QString channelsKey = QStringLiteral("Channels");
const QString hostKey = QStringLiteral("Host");
const QString portKey = QStringLiteral("Port");

const QStringList &channelKeys()
{
    static const QStringList keys{hostKey, portKey, QStringLiteral("FrequencyMhz"), QStringLiteral("Mode"),
                                  QStringLiteral("Name"), QStringLiteral("Enabled")};
    return keys;
}

// A whole number that fits a port, 0 included only where allowZero says.
std::optional<quint16> readPort(const QJsonValue &value, bool allowZero)
{
    int number = 0;
    if (!readWholeNumber(value, number) || number < (allowZero ? 0 : 1) || number > 65535)
        return std::nullopt;
    return quint16(number);
}

// The channel of one entry of "Channels", adding to problems what is wrong with it.
ChannelConfig readChannel(const QJsonValue &entry, int number, QStringList &problems)
{
    ChannelConfig channel;
    const QString prefix = QStringLiteral("Channel %1: ").arg(number);
    if (!entry.isObject()) {
        problems << prefix + QStringLiteral("not a JSON object.");
        return channel;
    }
    const QJsonObject object = entry.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!channelKeys().contains(it.key()))
            problems << prefix + QStringLiteral("\"%1\" is not a channel key.").arg(safePeerText(it.key()));
    const QJsonValue host = object.value(hostKey);
    channel.host = host.toString().trimmed();
    if (!host.isString() || channel.host.isEmpty())
        problems << prefix + QStringLiteral("\"Host\" must be the receiver's host name.");
    const std::optional<quint16> port = readPort(object.value(portKey), false);
    channel.port = port.value_or(0);
    if (!port)
        problems << prefix + QStringLiteral("\"Port\" must be a whole number from 1 to 65535.");
    const QJsonValue frequency = object.value(QLatin1String("FrequencyMhz"));
    channel.frequencyMhz = frequency.toDouble();
    if (!frequency.isDouble() || !isDialFrequencyMhz(channel.frequencyMhz))
        problems << prefix + QStringLiteral("\"FrequencyMhz\" must be a number of MHz from 0.001 to 3000.");
    const QJsonValue mode = object.value(QLatin1String("Mode"));
    const std::optional<Mode> named = Modes::fromName(mode.toString());
    if (!mode.isUndefined() && (!mode.isString() || !named))
        problems << prefix + QStringLiteral("\"Mode\" must be \"FT8\" or \"FT4\".");
    channel.mode = named.value_or(Mode::Ft8);
    const QJsonValue name = object.value(QLatin1String("Name"));
    if (!name.isUndefined() && !name.isString())
        problems << prefix + QStringLiteral("\"Name\" must be a text.");
    channel.name = name.toString();
    const QJsonValue enabled = object.value(QLatin1String("Enabled"));
    if (!enabled.isUndefined() && !enabled.isBool())
        problems << prefix + QStringLiteral("\"Enabled\" must be true or false.");
    channel.enabled = enabled.toBool(true);
    return channel;
}

// At most shownChannelProblems lines, then how many more there are.
QStringList shownProblems(const QStringList &problems)
{
    if (problems.size() <= shownChannelProblems)
        return problems;
    return problems.mid(0, shownChannelProblems)
           << QStringLiteral("%1 more problems with the channels.").arg(problems.size() - shownChannelProblems);
}

} // namespace

const QStringList &profileKeys()
{
    static const QStringList keys{QStringLiteral("Serial"),   hostKey,
                                  portKey,                    QStringLiteral("UseProxy"),
                                  QStringLiteral("Jt9Path"),  QStringLiteral("BridgePort"),
                                  channelsKey};
    return keys;
}

bool isProfile(const QJsonDocument &document)
{
    if (!document.isObject() || document.object().isEmpty())
        return false;
    const QStringList keys = document.object().keys();
    for (const QString &key : keys)
        if (!profileKeys().contains(key))
            return false;
    return true;
}

QString notProfileText(const QString &file)
{
    return QStringLiteral("Not a profile: %1").arg(file);
}

ProfileFileRead readProfileText(const QByteArray &text, const QString &file)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("The profile is not valid JSON: %1").arg(error.errorString())};
    if (!isProfile(document))
        return {std::nullopt, notProfileText(file)};
    return {document.object(), QString()};
}

bool ChannelConfig::plain() const
{
    return mode == Mode::Ft8 && name.isEmpty() && enabled;
}

QJsonObject ChannelConfig::toJson() const
{
    return QJsonObject{
        {hostKey, host},
        {portKey, int(port)},
        {QStringLiteral("FrequencyMhz"), frequencyMhz},
        {QStringLiteral("Mode"), Modes::name(mode)},
        {QStringLiteral("Name"), name},
        {QStringLiteral("Enabled"), enabled},
    };
}

ChannelsRead readChannels(const QJsonObject &object, const ChannelConfig &single)
{
    ChannelsRead read;
    if (!object.contains(channelsKey)) {
        ChannelConfig channel = single;
        const QJsonValue host = object.value(hostKey);
        if (host.isString())
            channel.host = host.toString();
        channel.port = readPort(object.value(portKey), true).value_or(single.port);
        read.channels << channel;
        return read;
    }
    QStringList problems;
    if (object.contains(hostKey) || object.contains(portKey))
        problems << QStringLiteral("A profile with \"Channels\" names its receivers there, not in \"Host\" and "
                                   "\"Port\".");
    const QJsonValue list = object.value(channelsKey);
    if (!list.isArray())
        problems << QStringLiteral("\"Channels\" must be a list of channels.");
    const QJsonArray entries = list.toArray();
    for (int i = 0; i < entries.size(); ++i)
        read.channels << readChannel(entries.at(i), i + 1, problems);
    if (!problems.isEmpty()) {
        read.channels.clear();
        read.problems = shownProblems(problems);
    }
    return read;
}

QJsonObject profileJson(const Profile &settings, const QVector<ChannelConfig> &channels)
{
    if (channels.size() == 1 && channels.first().plain()) {
        Profile one = settings;
        one.host = channels.first().host;
        one.port = channels.first().port;
        return one.toJson();
    }
    QJsonObject object = settings.toJson();
    object.remove(hostKey);
    object.remove(portKey);
    QJsonArray list;
    for (const ChannelConfig &channel : channels)
        list.append(channel.toJson());
    object.insert(channelsKey, list);
    return object;
}
