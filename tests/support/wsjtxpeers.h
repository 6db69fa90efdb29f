#pragma once

#include "core/outputs/wsjtxmessage.h"

#include <QList>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>

// A UDP port on 127.0.0.1 that nothing uses at the moment.
quint16 freeUdpPort();

// How udp_daemon names a client in its lines: the id and "(".
QString instance(const QString &id);

// Stands in for a WSJT-X server: records what arrives and can answer the
// sender from the listening socket, as a server does.
class Listener
{
public:
    Listener();

    quint16 port() const;

    // Sends the listener a datagram of its own.
    void sendSentinel();
    bool isSentinel(int index) const;
    // Sends a sentinel and waits for it: what any other sender sent before
    // it has arrived by then. True when it came as the last one and nothing
    // else came.
    bool sentinelFollows(int expectedBefore);

    Wsjtx::Incoming message(int index) const;
    quint32 schema(int index) const;
    // Answers the sender of the first datagram, the output's socket.
    void answer(const QByteArray &datagram);

    QList<QNetworkDatagram> received;

private:
    QUdpSocket socket;
};

// The WSJT-X reference server, with its standard output and standard error
// read apart. It is ended by its process id whatever the test's outcome.
class UdpDaemon
{
public:
    UdpDaemon();
    ~UdpDaemon();

    // Started and listening on its port.
    bool ready();
    // Waits until the server has told of the client with this id.
    bool discovers(const QString &id);
    QStringList outputLines() const;
    // The output lines that start and end so.
    int count(const QString &start, const QString &end) const;

    QString errors;
    const quint16 port;

private:
    QProcess process;
    QString output;
};
