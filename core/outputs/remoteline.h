#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// One decode as local clients receive it. The numbers are texts exactly as
// the decoder printed them; nothing is parsed or reformatted on the way.
struct RemoteDecode
{
    QString time; // HHMMSS, the UTC start of the slot
    QString snr;
    QString dt;
    QString df;
    QString message;

    // The five fields joined by one TAB each.
    QString payload() const;

    bool operator==(const RemoteDecode &other) const;
};

// The greeting every client gets once, right after it is accepted.
QByteArray bridgeReadyLine();

// "TORVREMOTE2|", the Base64 of the UTF-8 payload, a line feed.
QByteArray remoteLine(const RemoteDecode &decode);

// Client side: whether a received line (with or without its line feed) is
// the greeting.
bool isReadyLine(const QByteArray &line);

// Client side: the decode a received remote line carries; empty for a line
// that is not a well-formed remote line.
std::optional<RemoteDecode> parseRemoteLine(const QByteArray &line);
