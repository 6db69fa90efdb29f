#pragma once

#include "bridge/remoteline.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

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

    QTcpSocket socket;

private:
    QByteArray bytes;
};
