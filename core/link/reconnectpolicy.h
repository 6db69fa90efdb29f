#pragma once

#include "core/link/refusal.h"
#include "core/link/statusanswer.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// How a link ended when the receiver gave no reason.
enum class LinkFault {
    NoAnswer,         // nothing answered the connection in time
    HandshakeFailure, // the WebSocket upgrade failed
    NetworkError,     // the network reported an error
    ServerClosed,     // the receiver closed the stream without a reason
    Stalled,          // a verified stream stopped sending audio
    SocketSilent,     // a socket opened but no audio ever came
};

// Why a link ended: the receiver's refusal when it gave one, else the fault.
struct LinkEnd
{
    LinkFault fault = LinkFault::ServerClosed;
    Refusal refusal = Refusal::None;

    static LinkEnd of(LinkFault fault) { return {fault, Refusal::None}; }
    static LinkEnd of(Refusal refusal) { return {LinkFault::ServerClosed, refusal}; }
};

// What to do after a link ended.
struct ReconnectDecision
{
    enum class Kind {
        Retry,        // connect again after waitMs
        Stop,         // trying again cannot help (the password, the address)
        RespectLimit, // the operator's limit: a retry would count against the user
    };
    Kind kind = Kind::Stop;
    int waitMs = 0;
    // For a stop, the activity line that says why.
    QString reason;

    bool retries() const { return kind == Kind::Retry; }
};

// A verified stream starts the back-off afresh only once it has run this
// long: a receiver that admits, streams a few seconds and closes would
// otherwise be reconnected to at the first, shortest wait for ever.
constexpr qint64 steadyStreamMs = 2 * 60 * 1000;

// The failed attempts that count for the decision after a link ended,
// streamedMs being how long its verified stream ran (0 when none came): a
// stream of steadyStreamMs (times waitScale) or more starts the count
// afresh; a shorter one leaves it as it is, so that the link's end counts as
// one more failed attempt, with the waits of its cause (a receiver that
// closes gives those of a fault: 5, 15, 30, 60 s, then every 5 minutes).
int attemptsAfterLink(int attemptsSoFar, qint64 streamedMs, double waitScale = 1.0);

// The decision for the cause after attemptsSoFar failed attempts since the
// last steady stream (see attemptsAfterLink). random gives a number in
// [0, 1) that varies each wait by up to 20 % either way, so that many
// clients of one receiver do not come back together; waitScale shortens the
// waits for tests.
ReconnectDecision decideReconnect(const LinkEnd &cause, int attemptsSoFar,
                                  const std::function<double()> &random, double waitScale = 1.0);

// The wait before jitter and scaling, in milliseconds; 0 for a cause that
// is never retried.
int nominalReconnectWaitMs(const LinkEnd &cause, int attemptsSoFar);

// Why a cause that is never retried stops the attempts ("the receiver
// refused the password", "the operator's daily time limit is respected");
// empty for a cause that is retried.
QString stopCauseText(Refusal refusal);

// Why a receiver's status page forbade connecting, as a cause: offline or
// no apps admitted is the operator's choice for now, looked at again like a
// receiver disabled by its operator; anything else (the proxy does not know
// it, a redirect not followed) like a receiver that did not answer.
LinkEnd statusStopCause(const ReceiverStatus &status);

// Whether the next receiver of the good receivers list is tried instead of
// this one: after a stop, or once three attempts have failed.
bool movesToNextReceiver(const ReconnectDecision &decision, int attemptsSoFar);

// Why a link ended, in a few words that begin a status text ("Receiver
// full", "No answer from the receiver", "Connection closed by the
// receiver").
QString linkEndCauseText(const LinkEnd &cause);

// A planned reconnection with its cause and the time left, counted down in
// minutes and seconds rounded up: "Receiver full — reconnecting in 1:48".
QString plannedReconnectText(const LinkEnd &cause, qint64 remainingMs);

struct GoodReceiverEntry;

// The entry of the good receivers list after the current receiver (from
// the start when the current one is not listed), going round once; entries
// with a blank host, the current receiver and those whose key is in
// excludedKeys (receivers that refused for good in this run) are passed
// over. Empty host when there is none.
ReceiverAddress nextGoodReceiver(const QVector<GoodReceiverEntry> &entries, const QString &host, int port,
                                 const QStringList &excludedKeys);
