#pragma once

#include <QString>

// What the connection text shows about the receiver link.
struct LinkSnapshot
{
    bool sndVerified = false;
    bool probing = false;
    double frequencyMhz = 0;
    QString endpointPath;
    qint64 sndFrames = 0;
    qint64 rxBytes = 0;
    qint64 otherFrames = 0;
    int lastFrameSize = 0;
};

// The connection text for the state: the Connected block while SND data
// flows, the Connecting block while probing, else "Disconnected".
QString connectionText(const LinkSnapshot &link);

// Time-outs of the link. The program uses the defaults; tests shorten them
// so that a probe or a stall does not take tens of seconds.
struct LinkTimings
{
    int openTimeoutMs = 5000;    // from opening a socket to its connected signal
    int firstSndTimeoutMs = 6000; // from the connected signal to the first SND frame
    int stallTimeoutMs = 20000;  // between SND frames of a verified stream
    // Multiplies every wait before an automatic reconnection, which is
    // minutes long for some causes.
    double reconnectWaitScale = 1.0;

    static LinkTimings &current();
};
