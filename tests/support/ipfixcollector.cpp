/*
 * Receives UDP datagrams on a loopback port and parses each into a Message. A socket signal leads
 * to receive(), which filters out the sentinel and hands the rest to read(). That walks the sets
 * of a datagram: template sets fill the map of known layouts, and data sets are cut into records
 * by the layout of their ID. The map outlives a datagram, so a template has to be read before the
 * data that uses it. Bounds are checked in Reader, whose overrun flag the parser inspects after a
 * group of reads.
 */
#include "ipfixcollector.h"

#include <QNetworkDatagram>
#include <QtTest>

namespace {

// Reads big-endian numbers and byte runs, remembering an overrun.
class Reader
{
public:
    // start and end are offsets into the whole array, so positions can be compared across readers.
    // The array is held by reference and must outlive the reader.
    Reader(const QByteArray &bytes, int start, int end) : bytes(bytes), at(start), end(end) {}

    quint64 number(int size)
    {
        quint64 value = 0;
        // The cast to quint8 stops a byte above 0x7f from being sign-extended over the higher
        // bits. The bytes 01 2c give 1 * 256 + 44 = 300.
        for (const char byte : take(size))
            value = (value << 8) | quint8(byte);
        return value;
    }

    QByteArray take(int size)
    {
        // An overrun yields zeros of the requested size and moves to the end, so loops on
        // remaining() finish. The flag is never reset, so one check after several reads is enough.
        if (size < 0 || at + size > end) {
            overrun = true;
            at = end;
            return QByteArray(size < 0 ? 0 : size, '\0');
        }
        const QByteArray out = bytes.mid(at, size);
        at += size;
        return out;
    }

    int remaining() const { return end - at; }
    int position() const { return at; }

    bool overrun = false;

private:
    const QByteArray &bytes;
    int at;
    int end;
};

IpfixCollector::Template readTemplate(Reader &reader, bool options)
{
    IpfixCollector::Template result;
    result.options = options;
    result.id = quint16(reader.number(2));
    const int count = int(reader.number(2));
    // The extra count is present only in options templates. Scope fields are included in the total
    // count, so the loop below reads them along with the others.
    if (options)
        result.scopeFields = int(reader.number(2));
    for (int i = 0; i < count; ++i) {
        IpfixCollector::FieldLayout field;
        const quint16 id = quint16(reader.number(2));
        field.length = quint16(reader.number(2));
        // The top bit says that a 4-byte enterprise number follows, and the other 15 bits are the
        // ID: 0x8001 is element 1 of that enterprise, 0x0001 is IANA's element 1.
        const quint32 enterprise = (id & 0x8000) ? quint32(reader.number(4)) : 0;
        field.element = {enterprise, quint16(id & 0x7fff)};
        result.fields << field;
    }
    return result;
}

QByteArray readValue(Reader &reader, quint16 length)
{
    if (length != 0xffff)
        return reader.take(length);
    // A variable-length value starts with its size in one byte, or with 255 and the size in two
    // more. The byte 05 announces 5 bytes, ff 01 2c announces 300.
    int size = int(reader.number(1));
    if (size == 255)
        size = int(reader.number(2));
    return reader.take(size);
}

} // namespace

QString IpfixCollector::Record::text(quint16 pskElement) const
{
    return QString::fromUtf8(values.value({pskEnterprise, pskElement}));
}

quint64 IpfixCollector::Record::number(quint16 pskElement) const
{
    // The number takes its width from the stored value, so shortened encodings work too. A missing
    // element reads as 0, the same as a stored zero.
    const QByteArray bytes = values.value({pskEnterprise, pskElement});
    return Reader(bytes, 0, bytes.size()).number(bytes.size());
}

quint64 IpfixCollector::Record::ianaNumber(quint16 element) const
{
    const QByteArray bytes = values.value({0, element});
    return Reader(bytes, 0, bytes.size()).number(bytes.size());
}

QList<IpfixCollector::Record> IpfixCollector::Message::recordsOf(quint16 templateId) const
{
    QList<Record> found;
    for (const Record &record : records)
        if (record.templateId == templateId)
            found << record;
    return found;
}

IpfixCollector::IpfixCollector()
{
    connect(&socket, &QUdpSocket::readyRead, this, [this] { receive(); });
}

bool IpfixCollector::listen()
{
    // Port 0 lets the system choose a free port, which port() then reports, so this must succeed
    // before port() is used.
    return socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

quint16 IpfixCollector::port() const
{
    return socket.localPort();
}

bool IpfixCollector::waitFor(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return messages.size() >= count; }, timeoutMs);
}

bool IpfixCollector::waitForSentinel()
{
    // The running number makes each sentinel unique, so a late one from an earlier call cannot end
    // this wait.
    sentinel = "sentinel " + QByteArray::number(++sentinels);
    sentinelArrived = false;
    sentinelSocket.writeDatagram(sentinel, QHostAddress(QHostAddress::LocalHost), port());
    return QTest::qWaitFor([this] { return sentinelArrived; });
}

void IpfixCollector::receive()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (!sentinel.isEmpty() && datagram.data() == sentinel) {
            sentinelArrived = true;
            continue;
        }
        Message message = read(datagram.data());
        message.senderPort = quint16(datagram.senderPort());
        messages << message;
    }
}

IpfixCollector::Message IpfixCollector::read(const QByteArray &datagram)
{
    Message message;
    Reader header(datagram, 0, datagram.size());
    message.version = quint16(header.number(2));
    message.length = quint16(header.number(2));
    message.exportSeconds = quint32(header.number(4));
    message.sequence = quint32(header.number(4));
    message.observationDomain = quint32(header.number(4));
    // The header is 16 bytes, and its length field counts the whole message, so it must equal the
    // datagram's size.
    if (header.overrun || message.version != 10 || message.length != datagram.size()) {
        message.error = QStringLiteral("bad header");
        return message;
    }
    while (header.remaining() > 0) {
        const int setStart = header.position();
        const quint16 setId = quint16(header.number(2));
        const int setLength = int(header.number(2));
        // A set's length includes its own 4-byte header, so a smaller value is impossible, and the
        // set must end within the datagram.
        if (header.overrun || setLength < 4 || setStart + setLength > datagram.size()) {
            message.error = QStringLiteral("bad set at %1").arg(setStart);
            return message;
        }
        message.setIds << setId;
        message.setsPadded = message.setsPadded && setLength % 4 == 0;
        // The body reader ends with the set, so a wrong field length cannot read into the next
        // one. The outer reader skips the same bytes at once, so the next set starts in the right
        // place however the body turns out.
        Reader body(datagram, setStart + 4, setStart + setLength);
        header.take(setLength - 4);
        if (setId == 2 || setId == 3) {
            // Padding shorter than a field specifier may end the set.
            while (body.remaining() >= 4) {
                const Template learnt = readTemplate(body, setId == 3);
                // An ID of 0 comes from zero padding, not from a template.
                if (learnt.id == 0)
                    break;
                // A template with a known ID replaces the earlier layout, for this message and
                // later ones.
                known.insert(learnt.id, learnt);
                message.templates << learnt;
            }
        } else if (known.contains(setId)) {
            const Template &layout = known.value(setId);
            while (body.remaining() > 0) {
                Record record;
                record.templateId = setId;
                const int start = body.position();
                for (const FieldLayout &field : layout.fields)
                    record.values.insert(field.element, readValue(body, field.length));
                // With 10-byte records in a 12-byte body, the second pass starts at the last 2
                // bytes and overruns. Those bytes pass as padding if both are zero; otherwise the
                // message gets an error but keeps the records already read.
                if (body.overrun) {
                    // What is left was padding, not a record; it must be zeros.
                    if (datagram.mid(start, setStart + setLength - start).count('\0')
                        != setStart + setLength - start)
                        message.error = QStringLiteral("bad record at %1").arg(start);
                    break;
                }
                message.records << record;
            }
        }
        if (body.overrun && !message.error.isEmpty())
            return message;
    }
    message.valid = message.error.isEmpty();
    return message;
}
