#pragma once

#include "core/link/receiverstatus.h"

#include <QString>

// A receiver's host and port as the link addresses it.
struct ReceiverAddress
{
    QString host;
    int port = 0;

    bool operator==(const ReceiverAddress &other) const
    {
        return host.compare(other.host, Qt::CaseInsensitive) == 0 && port == other.port;
    }
};

// Redirects a status request follows at most before it gives up.
constexpr int maxStatusRedirects = 5;

// Whether a redirect is followed: only on the same host, or between a
// receiver's two kiwisdr.com proxies (<id>.proxy and <id>.proxy2), never to
// another host a receiver or a proxy names. A Location without a port keeps
// the user's port. target is set when it is followed, refusal otherwise.
struct RedirectStep
{
    bool follow = false;
    ReceiverAddress target;
    QString refusal;
};
RedirectStep followRedirect(const ReceiverAddress &from, const QString &location, int userPort,
                            int redirectsTaken);

// A host of the kiwisdr.com proxies.
bool isProxyHost(const QString &host);

// What the program does with the answer to its status request at from:
// follow a redirect, stop before any WebSocket with a text, or go on with
// the probe on from. httpCode is 0 when no answer came.
struct StatusVerdict
{
    enum Kind { Probe, Follow, Stop };
    Kind kind = Probe;
    ReceiverAddress target; // for Follow
    QString text;           // for Stop
};
StatusVerdict judgeStatusAnswer(const ReceiverAddress &from, int userPort, int redirectsTaken,
                                int httpCode, const QString &location, const ReceiverStatus &status);

// The receiver a refusal's "redirect=" names, with the user's port when
// its URL has none; an empty host when it names none.
ReceiverAddress namedReceiver(const QString &url, int userPort);
