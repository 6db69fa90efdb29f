#pragma once

#include "core/outputs/remoteline.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

class BridgeServer;
class Engine;

// Sends a decode no test sends otherwise through the engine's bridge: once
// a client has it, everything the bridge wrote before it has arrived too.
// Returns its slot time and message, "235945 SENTINEL n".
QString sendBridgeSentinel(Engine &engine);
// The same straight through a bridge server that runs alone.
QString sendBridgeSentinel(BridgeServer &server);

// A local WSJT program as the bridge sees it: a real TCP client on
// 127.0.0.1 that keeps everything the bridge wrote. The bridge runs on the
// same thread, so waiting spins the event loop.
class BridgeClient
{
public:
    // Connects to 127.0.0.1 at the port and waits for the greeting.
    bool attach(quint16 port);

    // Everything received so far, greeting included.
    QByteArray received();

    // The remote lines received after the greeting, decoded.
    QList<RemoteDecode> decodes();

    // Waits until at least count remote lines have arrived.
    bool waitForDecodes(int count);

    // The decodes received before a sentinel the engine sends now, once the
    // sentinel has come; one "sentinel missing" decode when it does not.
    QList<RemoteDecode> decodesUpToSentinel(Engine &engine);
    QList<RemoteDecode> decodesUpToSentinel(BridgeServer &server);

    QTcpSocket socket;

private:
    QList<RemoteDecode> decodesUpTo(const QString &sentinel);

    QByteArray bytes;
};
