#pragma once

#include "core/base/mode.h"

#include <QByteArray>
#include <QList>
#include <QString>

// PSK Reporter's reception reports: IPFIX datagrams with PSK Reporter's own
// information elements (enterprise 30351) describing the receiving station
// and the stations it heard.
namespace PskReporter {

constexpr quint32 enterpriseNumber = 30351;
// Template IDs of the two record kinds; any ID from 256 on will do, these
// are the ones PSK Reporter's documentation uses.
constexpr quint16 receiverTemplateId = 0x9992;
constexpr quint16 spotTemplateId = 0x9993;
constexpr int headerSize = 16;

// One station heard.
struct Spot
{
    QString call;
    // Empty when the message carried no grid.
    QString locator;
    quint64 frequencyHz = 0;
    int snr = 0;
    // The start of the slot it was heard in, seconds since the epoch.
    quint32 startSeconds = 0;
    // Sent as its name, "FT8" or "FT4".
    Mode mode = Mode::Ft8;
};

// The receiving station, sent with every datagram.
struct Receiver
{
    QString call;
    QString locator;
    QString software;
    QString antenna;
};

// The longest text of each variable-length field, in UTF-8 bytes: each fits
// one length byte, and a datagram with the templates, the receiver and one
// spot at these lengths stays far within 1400 bytes.
constexpr int longestCallBytes = 32;
constexpr int longestLocatorBytes = 8;
constexpr int longestSoftwareBytes = 64;
constexpr int longestAntennaBytes = 254;

// The text cut to at most maxBytes of UTF-8, at a character's boundary.
QByteArray utf8Within(const QString &text, int maxBytes);

// The receiver and the spot with every text within its longest.
Receiver fitted(const Receiver &receiver);
Spot fitted(Spot spot);

// The spot template set (set ID 2) and the receiver options template set
// (set ID 3), each padded to a multiple of 4 bytes.
QByteArray templateSets();

QByteArray receiverSet(const Receiver &receiver);

// One spot as a data record, without the set header.
QByteArray spotRecord(const Spot &spot);

// The spots' records in one data set, padded.
QByteArray spotSet(const QList<QByteArray> &records);

// The 16-byte IPFIX message header for a message of the given length.
QByteArray header(int length, quint32 exportSeconds, quint32 sequence, quint32 observationDomain);

// The header fields of one datagram, and whether it carries the templates.
struct Datagram
{
    quint32 exportSeconds = 0;
    quint32 sequence = 0;
    quint32 observationDomain = 0;
    bool withTemplates = false;
};

// Header, the templates when asked for, the receiver and the spots.
QByteArray datagram(const Datagram &head, const Receiver &receiver, const QList<QByteArray> &spotRecords);

// What a datagram with these parts measures, without building it.
int datagramSize(bool withTemplates, const Receiver &receiver, const QList<QByteArray> &spotRecords);

} // namespace PskReporter
