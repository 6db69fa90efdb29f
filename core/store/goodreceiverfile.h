#pragma once

#include "core/base/mode.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// "host:port" with the host in lower case: how a receiver is named wherever
// it is stored. Keys are compared without regard to letter case.
QString receiverKey(const QString &host, int port);

// One object of the good receivers file, read with the defaults that a
// missing or mistyped key gets.
struct GoodReceiverEntry
{
    QString host;
    int port = 8073;
    double frequencyMhz = 14.074;
    int lastDecodeCount = 0;

    static GoodReceiverEntry fromJson(const QJsonObject &object);

    // "host:port — f MHz — n decode(s)" for the receiver dialog's list.
    QString itemText() const;

    // Host (as stored), Port and FrequencyMhz, the data a list item carries.
    QVariantMap itemData() const;
};

// The file's content when it is a JSON array; otherwise empty, with the
// reason in error.
std::optional<QJsonArray> parseGoodReceivers(const QByteArray &content, QString *error = nullptr);

// The file's text for the entries.
QByteArray goodReceiversJson(const QJsonArray &entries);

// What replaces the text between lastElementEnd and closingBracket to add
// the record as the array's last element, laid out as goodReceiversJson
// lays it out.
QByteArray appendedElement(const QJsonObject &record, bool emptyArray);

// The entry a recording writes; utc is the time of the recording.
QJsonObject goodReceiverRecord(const QString &host, int port, double frequencyMhz, int decodeCount,
                               const QDateTime &utc, Mode mode = Mode::Ft8);

// An object element for this receiver: Host equal to host without regard to
// letter case, Port (8073 when missing) equal to port.
bool isGoodReceiver(const QJsonValue &element, const QString &host, int port);

// The entries without every element for this receiver; all other elements,
// also those that are not objects, stay in their order.
QJsonArray withoutGoodReceiver(const QJsonArray &entries, const QString &host, int port);
