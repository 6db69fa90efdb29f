#pragma once

#include <QString>

class QSettings;

// Where and as whom the WSJT-X UDP output sends, kept in the settings store
// under "udp/".
struct WsjtxUdpSettings
{
    bool enabled = false;
    QString address = QStringLiteral("127.0.0.1");
    int port = 2237;
    QString id = QStringLiteral("TORV Farlisten");
    QString myCall;
    QString myGrid;

    bool operator==(const WsjtxUdpSettings &other) const;

    // Same listener and same id: a change of call or grid alone is told by a
    // Status, anything else needs a new stream that starts with a Heartbeat.
    bool sameStream(const WsjtxUdpSettings &other) const;

    // Empty when the output can use these settings, else the reason.
    QString problem() const;

    // Missing or unreadable values take their defaults; a stored port out of
    // range is kept, so that starting reports it.
    static WsjtxUdpSettings read(const QSettings &store);
    void write(QSettings &store) const;
};

// A DNS host name such as "localhost" or "shack-pc.lan": no scheme, port,
// path or space.
bool isHostName(const QString &text);
