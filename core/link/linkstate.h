#pragma once

#include <QAbstractSocket>
#include <QString>
#include <optional>

// Where the receiver link stands. A connection request opens the endpoint
// paths one after the other until one delivers audio; a probe that runs out
// of paths and a verified stream that stops both end the link until the user
// connects again.
enum class LinkState {
    Idle,        // no connection requested, or the user disconnected
    Opening,     // a connection requested, an endpoint path being opened
    AwaitingSnd, // the socket is open, no audio has come yet
    Streaming,   // audio has come on this connection
    Ended,       // every path failed, the verified stream stopped, or the receiver refused
};

enum class LinkEvent {
    ConnectRequested, // the user (or a profile) asks for a connection
    NextPath,         // the probe opens the next endpoint path
    SocketOpened,     // the socket's connected signal
    FirstAudio,       // the first SND frame of the connection
    PathsExhausted,   // no path is left to try
    StreamStopped,    // the verified stream closed or stalled
    Refused,          // the receiver refused or ended the connection, or its status forbids one
    Disconnected,     // the link is ended on purpose, announced or not
};

// The state after the event. An event that does not apply to the state
// leaves it as it is.
LinkState nextLinkState(LinkState state, LinkEvent event);
// An endpoint probe sequence is under way, or its stream runs.
bool linkProbing(LinkState state);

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

// The socket's error as the cause of a failed probe, in a few words:
// "host not found: kiwi.example", "connection refused"; empty for an error
// that says nothing a user could act on.
QString socketErrorCause(QAbstractSocket::SocketError error, const QString &host);

// "Failed — no Kiwi SND endpoint produced data" with the cause of the probe's
// last socket error after it, "… (host not found: kiwi.example)"; the text
// alone when no error came or it tells nothing.
QString probeFailedText(std::optional<QAbstractSocket::SocketError> error, const QString &host);

// The activity line of that failure: "Kiwi WebSocket probe failed for all
// tested endpoints." with the same cause before the full stop.
QString probeFailedLine(std::optional<QAbstractSocket::SocketError> error, const QString &host);
