#include "core/outputs/pskreporterformat.h"

namespace PskReporter {

namespace {

constexpr quint16 ipfixVersion = 10;
constexpr quint16 templateSetId = 2;
constexpr quint16 optionsTemplateSetId = 3;
constexpr quint16 variableLength = 0xffff;
constexpr quint16 enterpriseBit = 0x8000;

// PSK Reporter's information element IDs.
enum Element : quint16 {
    SenderCallsign = 1,
    ReceiverCallsign = 2,
    SenderLocator = 3,
    ReceiverLocator = 4,
    Frequency = 5,
    Snr = 6,
    DecodingSoftware = 8,
    AntennaInformation = 9,
    Mode = 10,
    InformationSource = 11,
};
// IANA's flowStartSeconds, a standard element without an enterprise number.
constexpr quint16 flowStartSeconds = 150;
// The spot was read from a decode by the program, not typed in.
constexpr quint8 automaticallyExtracted = 1;

QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xff);
    return out;
}

QByteArray enterpriseField(quint16 element, quint16 length)
{
    return bigEndian(enterpriseBit | element, 2) + bigEndian(length, 2) + bigEndian(enterpriseNumber, 4);
}

// IPFIX's variable-length encoding: one length byte, or 255 and two bytes
// for 255 bytes and more.
QByteArray variable(const QString &text)
{
    const QByteArray bytes = utf8Within(text, 0xffff);
    const QByteArray length =
        bytes.size() < 255 ? bigEndian(quint64(bytes.size()), 1) : "\xff" + bigEndian(quint64(bytes.size()), 2);
    return length + bytes;
}

QString textWithin(const QString &text, int maxBytes)
{
    return QString::fromUtf8(utf8Within(text, maxBytes));
}

int padding(int size)
{
    return (4 - size % 4) % 4;
}

// A set: its ID, its length including the padding, the body, the padding.
QByteArray set(quint16 id, const QByteArray &body)
{
    const int size = 4 + body.size();
    return bigEndian(id, 2) + bigEndian(quint64(size + padding(size)), 2) + body
         + QByteArray(padding(size), '\0');
}

int setSize(int bodySize)
{
    return 4 + bodySize + padding(4 + bodySize);
}

int recordsSize(const QList<QByteArray> &records)
{
    int size = 0;
    for (const QByteArray &record : records)
        size += record.size();
    return size;
}

} // namespace

QByteArray utf8Within(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // Back over the continuation bytes (10xxxxxx) of a character cut short.
    int end = maxBytes;
    while (end > 0 && (uchar(bytes.at(end)) & 0xc0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

Receiver fitted(const Receiver &receiver)
{
    return Receiver{textWithin(receiver.call, longestCallBytes), textWithin(receiver.locator, longestLocatorBytes),
                    textWithin(receiver.software, longestSoftwareBytes),
                    textWithin(receiver.antenna, longestAntennaBytes)};
}

Spot fitted(Spot spot)
{
    spot.call = textWithin(spot.call, longestCallBytes);
    spot.locator = textWithin(spot.locator, longestLocatorBytes);
    return spot;
}

QByteArray templateSets()
{
    const QByteArray spotFields = enterpriseField(SenderCallsign, variableLength)
                                + enterpriseField(Frequency, 5) + enterpriseField(Snr, 1)
                                + enterpriseField(Mode, variableLength)
                                + enterpriseField(SenderLocator, variableLength)
                                + enterpriseField(InformationSource, 1) + bigEndian(flowStartSeconds, 2)
                                + bigEndian(4, 2);
    const QByteArray receiverFields =
        enterpriseField(ReceiverCallsign, variableLength) + enterpriseField(ReceiverLocator, variableLength)
        + enterpriseField(DecodingSoftware, variableLength) + enterpriseField(AntennaInformation, variableLength);
    // Template ID, field count; the options template adds its scope count, 0.
    return set(templateSetId, bigEndian(spotTemplateId, 2) + bigEndian(7, 2) + spotFields)
         + set(optionsTemplateSetId,
               bigEndian(receiverTemplateId, 2) + bigEndian(4, 2) + bigEndian(0, 2) + receiverFields);
}

QByteArray receiverSet(const Receiver &receiver)
{
    return set(receiverTemplateId, variable(receiver.call) + variable(receiver.locator)
                                       + variable(receiver.software) + variable(receiver.antenna));
}

QByteArray spotRecord(const Spot &spot)
{
    return variable(spot.call) + bigEndian(spot.frequencyHz, 5) + bigEndian(quint8(qint8(spot.snr)), 1)
         + variable(Modes::name(spot.mode)) + variable(spot.locator) + bigEndian(automaticallyExtracted, 1)
         + bigEndian(spot.startSeconds, 4);
}

QByteArray spotSet(const QList<QByteArray> &records)
{
    QByteArray body;
    for (const QByteArray &record : records)
        body += record;
    return set(spotTemplateId, body);
}

QByteArray header(int length, quint32 exportSeconds, quint32 sequence, quint32 observationDomain)
{
    return bigEndian(ipfixVersion, 2) + bigEndian(quint64(length), 2) + bigEndian(exportSeconds, 4)
         + bigEndian(sequence, 4) + bigEndian(observationDomain, 4);
}

QByteArray datagram(const Datagram &head, const Receiver &receiver, const QList<QByteArray> &spotRecords)
{
    QByteArray body = head.withTemplates ? templateSets() : QByteArray();
    body += receiverSet(receiver);
    if (!spotRecords.isEmpty())
        body += spotSet(spotRecords);
    return header(headerSize + body.size(), head.exportSeconds, head.sequence, head.observationDomain) + body;
}

int datagramSize(bool withTemplates, const Receiver &receiver, const QList<QByteArray> &spotRecords)
{
    return headerSize + (withTemplates ? templateSets().size() : 0) + receiverSet(receiver).size()
         + (spotRecords.isEmpty() ? 0 : setSize(recordsSize(spotRecords)));
}

} // namespace PskReporter
