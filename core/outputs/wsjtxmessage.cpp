#include "core/outputs/wsjtxmessage.h"

#include "core/base/revision.h"
#include "core/outputs/jt9columns.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <cmath>
#include <functional>

namespace Wsjtx {

namespace {

constexpr quint32 unknownPeriod = 0xffffffff;

QDataStream::Version streamVersion(quint32 schema)
{
    switch (schema) {
    case 1:
        return QDataStream::Qt_5_0;
    case 2:
        return QDataStream::Qt_5_2;
    default:
        return QDataStream::Qt_5_4;
    }
}

// WSJT-X's utf8 field: length-prefixed bytes; an empty text is sent as the
// null array (length 0xffffffff), as WSJT-X does for text it does not have.
QByteArray utf8(const QString &text)
{
    return text.isEmpty() ? QByteArray() : text.toUtf8();
}

QByteArray message(quint32 schema, Type type, const QString &id,
                   const std::function<void(QDataStream &)> &body = {})
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << magic << schema;
    out.setVersion(streamVersion(schema));
    out << static_cast<quint32>(type) << utf8(id);
    if (body)
        body(out);
    return bytes;
}

} // namespace

std::optional<Decode> decodeOf(qint64 slotStartMs, const Ft8Decode &decode, Mode mode, bool isNew)
{
    if (!decode.valid || decode.df < 0 || decode.message.isEmpty())
        return std::nullopt;
    Decode message;
    message.isNew = isNew;
    // Whole seconds, as WSJT-X reads them from jt9's "hhmmss": an FT4 slot
    // that starts at :22.5 is sent as :22.
    const QTime start = QDateTime::fromMSecsSinceEpoch(slotStartMs, Qt::UTC).time();
    message.time = QTime(start.hour(), start.minute(), start.second());
    message.snr = decode.snr;
    message.dt = decode.dt;
    message.df = quint32(decode.df);
    message.message = messageColumns(decode);
    message.lowConfidence = decode.lowConfidence;
    message.mode = mode;
    return message;
}

QByteArray heartbeatMessage(quint32 schema, const QString &id, const QString &revision)
{
    return message(schema, Type::Heartbeat, id, [&](QDataStream &out) {
        out << maximumSchema << utf8(programVersion()) << utf8(revision);
    });
}

QByteArray statusMessage(quint32 schema, const QString &id, const Status &status)
{
    return message(schema, Type::Status, id, [&](QDataStream &out) {
        const QByteArray none;
        out << status.dialFrequencyHz;
        out << utf8(Modes::name(status.mode));
        out << none << none << none; // DX call, report, Tx mode
        out << false << false; // Tx enabled, transmitting
        out << status.decoding;
        out << quint32(0) << quint32(0); // Rx DF, Tx DF
        out << utf8(status.deCall) << utf8(status.deGrid);
        out << none; // DX grid
        out << false; // Tx watchdog
        out << none; // sub-mode
        out << false; // fast mode
        out << quint8(0); // no special operation
        out << unknownPeriod << unknownPeriod; // frequency tolerance, T/R period
        out << none << none; // configuration name, Tx message
    });
}

QByteArray decodeMessage(quint32 schema, const QString &id, const Decode &decode)
{
    return message(schema, Type::Decode, id, [&](QDataStream &out) {
        out << decode.isNew << decode.time << decode.snr << decode.dt << decode.df
            << utf8(QString(Modes::lineMarker(decode.mode))) << utf8(decode.message)
            << decode.lowConfidence
            << false; // off air
    });
}

QByteArray clearMessage(quint32 schema, const QString &id)
{
    return message(schema, Type::Clear, id);
}

QByteArray closeMessage(quint32 schema, const QString &id)
{
    return message(schema, Type::Close, id);
}

Incoming readMessage(const QByteArray &datagram)
{
    QDataStream in(datagram);
    in.setByteOrder(QDataStream::BigEndian);
    quint32 readMagic = 0;
    quint32 schema = 0;
    in >> readMagic >> schema;
    if (in.status() != QDataStream::Ok || readMagic != magic || schema < 1 || schema > maximumSchema)
        return {};
    in.setVersion(streamVersion(schema));
    Incoming incoming;
    QByteArray id;
    in >> incoming.type >> id;
    incoming.id = QString::fromUtf8(id);
    if (incoming.type == static_cast<quint32>(Type::Heartbeat))
        in >> incoming.maximumSchema;
    incoming.valid = in.status() == QDataStream::Ok;
    return incoming;
}

quint32 adoptedSchema(quint32 current, quint32 serverMaximum)
{
    if (serverMaximum < 1)
        return current;
    // Schema 1 is broken in WSJT-X itself; a Heartbeat that asks for it is
    // not one from a WSJT-X program.
    return qBound(initialSchema, serverMaximum, maximumSchema);
}

quint64 dialFrequencyHz(double mhz)
{
    if (!(mhz > 0))
        return 0;
    return static_cast<quint64>(std::llround(mhz * 1e6));
}

} // namespace Wsjtx
