#pragma once

#include "core/base/mode.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// One channel as the user sets it up: a receiver and the dial frequency and
// mode it listens to there. Several channels may share one receiver.
struct ChannelConfig
{
    QString host;
    int port = 8073;
    double frequencyMhz = 14.074;
    Mode mode = Mode::Ft8;
    // The user's own name for the channel; the band stands in when empty.
    QString name;
    bool enabled = true;

    // "host:port", the receiver's passwords, stops and seats go by it.
    QString receiverKey() const;
    // The name, or the band with the mode when it is not FT8 ("20m FT4").
    QString label() const;

    // A channel that the six-key form of a profile says all of: FT8, no
    // name, enabled (its frequency is the frequency file's).
    bool plain() const;
    // Its object under a profile's "Channels": "Host", "Port",
    // "FrequencyMhz", "Mode" ("FT8" or "FT4"), "Name" and "Enabled".
    QJsonObject toJson() const;

    bool operator==(const ChannelConfig &other) const;
    bool operator!=(const ChannelConfig &other) const { return !(*this == other); }
};
