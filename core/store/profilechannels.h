#pragma once

#include "core/store/channelconfig.h"
#include "core/store/profile.h"

#include <QJsonObject>

// A JSON object is a profile when it holds at least one profile key and
// no key that profiles do not have: any other JSON file of the data folder
// (the status log, the good receivers list) is not one, and is never
// written over as if it were.
bool isProfile(const QJsonObject &object);
// "Not a profile: <file>".
QString notAProfileText(const QString &path);

// The channels a profile object sets: its "Channels" when it has them,
// else the current channels with the first one moved to the profile's
// receiver (the frequency file gives its frequency).
QList<ChannelConfig> profileChannels(const QJsonObject &object, const Profile &profile,
                                     const QList<ChannelConfig> &current);

// The profile object for these settings and channels: the six keys, the
// first channel's receiver in Host and Port, and "Channels" only when one
// channel cannot say it all.
QJsonObject profileObject(const Profile &profile, const QList<ChannelConfig> &channels);
