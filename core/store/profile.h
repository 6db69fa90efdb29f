#pragma once

#include "core/store/channelconfig.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The settings a profile file carries.
struct Profile
{
    QString serial;
    QString host;
    int port = 0;
    bool useProxy = false;
    QString jt9Path;
    int bridgePort = 0;

    // The profile with every key of the object that has the right JSON type
    // taken over (whole numbers only for the ports); other keys are ignored.
    Profile merged(const QJsonObject &object) const;

    // The keys of the object that are present with a type merged() does not
    // take, in the order of the six keys.
    static QStringList mistypedKeys(const QJsonObject &object);

    // The six keys as a JSON object.
    QJsonObject toJson() const;

    bool operator==(const Profile &other) const;
};

// The keys a profile may hold: the six settings and "Channels".
const QStringList &profileKeys();

// Whether a JSON document is a profile: an object holding at least one
// profile key and no other key. Any other JSON file (the status log, the
// good receivers list) is not one, so that saving over it cannot destroy it.
bool isProfile(const QJsonDocument &document);

// "Not a profile: <file>", file as the user named it.
QString notProfileText(const QString &file);

// A profile file's text as read: its object, or the text that says why
// there is none ("The profile is not valid JSON: %1" with the parser's
// text, or notProfileText).
struct ProfileFileRead
{
    std::optional<QJsonObject> object;
    QString error;
};
ProfileFileRead readProfileText(const QByteArray &text, const QString &file);


// The channels a profile object carries, or why they cannot be read. A
// profile with any bad entry gives no channels at all, so that no entry is
// lost by a later save.
struct ChannelsRead
{
    QVector<ChannelConfig> channels;
    // One line each ("Channel 2: "Port" must be a whole number from 1 to
    // 65535."), at most shownChannelProblems of them and then a count.
    QStringList problems;

    bool ok() const { return problems.isEmpty(); }
};

constexpr int shownChannelProblems = 10;

// Without "Channels", the one channel of the six-key form: single with the
// object's "Host" and "Port" taken as Profile::merged takes them (a port
// that does not fit 0 to 65535 is not taken). With it, the array's entries
// in order: "Host" (a text that is not blank), "Port" (1 to 65535) and
// "FrequencyMhz" (as the dial takes it) are needed; "Mode" (FT8 when
// absent), "Name" (empty) and "Enabled" (true) may be left out; any other
// key is a fault, and so are "Host" or "Port" beside "Channels".
ChannelsRead readChannels(const QJsonObject &object, const ChannelConfig &single);

// The profile object for the settings and the channels: one plain channel
// in the six-key form, with its host and port, so that a profile of one
// receiver reads as it always has; any other list under "Channels" beside
// the four other settings, without "Host" and "Port".
QJsonObject profileJson(const Profile &settings, const QVector<ChannelConfig> &channels);

// Indented JSON text as every file of the program writes it: UTF-8, four
// spaces, keys in ascending order, line feeds only.
QByteArray indentedJson(const QJsonObject &object);

// A JSON number that holds a whole value, read as int; false otherwise.
bool readWholeNumber(const QJsonValue &value, int &number);
