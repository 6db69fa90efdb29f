#pragma once

#include "core/decode/decodelines.h"
#include "core/base/mode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The UDP messages WSJT-X exchanges with its companion programs (GridTracker,
// JTAlert, loggers), written and read exactly as WSJT-X 2.6 does with
// QDataStream: big-endian, every message opened by the magic number, the
// schema, the type and the sender's id.
namespace Wsjtx {

constexpr quint32 magic = 0xadbccbda;
// Schemas 1 to 3 select the QDataStream versions of Qt 5.0, 5.2 and 5.4.
constexpr quint32 maximumSchema = 3;
// Schema 1 is broken in WSJT-X itself, so a client starts on 2 until the
// server's Heartbeat says what it can read.
constexpr quint32 initialSchema = 2;
enum class Type : quint32 {
    Heartbeat = 0,
    Status = 1,
    Decode = 2,
    Clear = 3,
    Reply = 4,
    Close = 6,
    Replay = 7,
};

// What a Status tells about a receive-only station.
struct Status
{
    quint64 dialFrequencyHz = 0;
    QString deCall;
    QString deGrid;
    bool decoding = false;
    Mode mode = Mode::Ft8;
};

struct Decode
{
    bool isNew = true;
    QTime time;
    qint32 snr = 0;
    double dt = 0;
    quint32 df = 0;
    // jt9's line from the message on, as WSJT-X passes it: the message
    // field's padding and the marks kept; listeners strip the marks.
    QString message;
    bool lowConfidence = false;
    Mode mode = Mode::Ft8;
};

// The Decode of one record of the slot, as WSJT-X sends it for the same jt9
// line; low confidence from its "?". Empty for a line that did not parse and
// for a DF below 0, which the message cannot carry.
std::optional<Decode> decodeOf(qint64 slotStartMs, const Ft8Decode &decode, Mode mode, bool isNew);

QByteArray heartbeatMessage(quint32 schema, const QString &id, const QString &revision);
QByteArray statusMessage(quint32 schema, const QString &id, const Status &status);
QByteArray decodeMessage(quint32 schema, const QString &id, const Decode &decode);
QByteArray clearMessage(quint32 schema, const QString &id);
QByteArray closeMessage(quint32 schema, const QString &id);

// The parts of a received message the program acts on. valid is false for
// anything that is not a complete WSJT-X message of a known schema.
struct Incoming
{
    bool valid = false;
    quint32 type = 0;
    QString id;
    // A Heartbeat's maximum schema; 0 for other types.
    quint32 maximumSchema = 0;
};

Incoming readMessage(const QByteArray &datagram);

// The schema to write with after a server announced its maximum schema:
// never above ours, never below the initial one.
quint32 adoptedSchema(quint32 current, quint32 serverMaximum);

// The dial frequency in whole hertz.
quint64 dialFrequencyHz(double mhz);

} // namespace Wsjtx
