#include "core/store/profilechannels.h"

#include <QJsonArray>

namespace {

const QString channelsKey = QStringLiteral("Channels");

QStringList profileKeys()
{
    return {QStringLiteral("Serial"),  QStringLiteral("Host"),       QStringLiteral("Port"), QStringLiteral("UseProxy"),
            QStringLiteral("Jt9Path"), QStringLiteral("BridgePort"), channelsKey};
}

std::optional<ChannelConfig> channelFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ChannelConfig channel;
    channel.host = object.value(QLatin1String("Host")).toString();
    if (!readWholeNumber(object.value(QLatin1String("Port")), channel.port) || channel.host.trimmed().isEmpty())
        return std::nullopt;
    channel.frequencyMhz = object.value(QLatin1String("FrequencyMhz")).toDouble(channel.frequencyMhz);
    channel.mode = Modes::fromName(object.value(QLatin1String("Mode")).toString()).value_or(Mode::Ft8);
    channel.name = object.value(QLatin1String("Name")).toString();
    channel.enabled = object.value(QLatin1String("Enabled")).toBool(true);
    return channel;
}

QJsonObject channelObject(const ChannelConfig &channel)
{
    return {{QStringLiteral("Host"), channel.host},
            {QStringLiteral("Port"), channel.port},
            {QStringLiteral("FrequencyMhz"), channel.frequencyMhz},
            {QStringLiteral("Mode"), Modes::name(channel.mode)},
            {QStringLiteral("Name"), channel.name},
            {QStringLiteral("Enabled"), channel.enabled}};
}

} // namespace

bool isProfile(const QJsonObject &object)
{
    const QStringList known = profileKeys();
    const QStringList keys = object.keys();
    return !keys.isEmpty() && std::all_of(keys.cbegin(), keys.cend(), [&](const QString &key) {
        return known.contains(key);
    });
}

QString notAProfileText(const QString &path)
{
    return QStringLiteral("Not a profile: %1").arg(path);
}

QList<ChannelConfig> profileChannels(const QJsonObject &object, const Profile &profile,
                                     const QList<ChannelConfig> &current)
{
    QList<ChannelConfig> channels;
    for (const QJsonValue &value : object.value(channelsKey).toArray()) {
        if (const std::optional<ChannelConfig> channel = channelFrom(value))
            channels << *channel;
    }
    if (!channels.isEmpty())
        return channels;
    channels = current.isEmpty() ? QList<ChannelConfig>{ChannelConfig()} : current.mid(0, 1);
    channels.first().host = profile.host;
    channels.first().port = profile.port;
    return channels;
}

QJsonObject profileObject(const Profile &profile, const QList<ChannelConfig> &channels)
{
    Profile written = profile;
    if (!channels.isEmpty()) {
        written.host = channels.first().host;
        written.port = channels.first().port;
    }
    QJsonObject object = written.toJson();
    const bool oneSays = channels.size() == 1 && channels.first().mode == Mode::Ft8
                         && channels.first().name.isEmpty() && channels.first().enabled;
    if (channels.size() > 1 || (channels.size() == 1 && !oneSays)) {
        QJsonArray list;
        for (const ChannelConfig &channel : channels)
            list << channelObject(channel);
        object.insert(channelsKey, list);
    }
    return object;
}
