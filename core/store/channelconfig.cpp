#include "core/store/channelconfig.h"

#include "core/base/band.h"
#include "core/store/goodreceiverfile.h"

QString ChannelConfig::receiverKey() const
{
    return ::receiverKey(host.trimmed(), port);
}

QString ChannelConfig::label() const
{
    if (!name.trimmed().isEmpty())
        return name.trimmed();
    const QString band = bandLabel(frequencyMhz);
    return mode == Mode::Ft8 ? band : band + QLatin1Char(' ') + Modes::name(mode);
}

bool ChannelConfig::operator==(const ChannelConfig &other) const
{
    return host == other.host && port == other.port && qFuzzyCompare(frequencyMhz, other.frequencyMhz)
           && mode == other.mode && name == other.name && enabled == other.enabled;
}
