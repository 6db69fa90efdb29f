#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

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

// Indented JSON text as every file of the program writes it: UTF-8, four
// spaces, keys in ascending order, line feeds only.
QByteArray indentedJson(const QJsonObject &object);

// A JSON number that holds a whole value, read as int; false otherwise.
bool readWholeNumber(const QJsonValue &value, int &number);
