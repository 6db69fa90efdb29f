#pragma once

#include <QString>

// What the bridge views show of the bridge.
struct BridgeState
{
    bool listening = false;
    int port = 0;
    int clients = 0;
    qint64 lastOutputMs = 0; // 0: nothing sent yet
    int lastOutputCount = 0;
    QString lastError;
};

// The two lines of the bridge status dialog.
QString bridgeStatusText(const BridgeState &state);

// The text of the attachment test box.
QString attachmentTestText(const BridgeState &state);

