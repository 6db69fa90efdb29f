#include "core/link/linkstate.h"
#include "core/base/frequency.h"

QString connectionText(const LinkSnapshot &link)
{
    const QString frequency = formatFrequencyMhz(link.frequencyMhz);
    if (link.sndVerified)
        return QStringLiteral("Connected — %1 MHz\nEndpoint: %2\nSND: %3 frames   %4 MB\n"
                              "Other: %5   Last: %6 bytes")
            .arg(frequency, link.endpointPath, QString::number(link.sndFrames),
                 QString::number(double(link.rxBytes) / 1048576.0, 'f', 2),
                 QString::number(link.otherFrames), QString::number(link.lastFrameSize));
    if (link.probing)
        return QStringLiteral("Connecting — %1 MHz\nEndpoint: %2\nNo verified SND data yet.")
            .arg(frequency,
                 link.endpointPath.isEmpty() ? QStringLiteral("--") : link.endpointPath);
    return QStringLiteral("Disconnected");
}

LinkState nextLinkState(LinkState state, LinkEvent event)
{
    switch (event) {
    case LinkEvent::ConnectRequested:
        return LinkState::Opening;
    case LinkEvent::Disconnected:
        return LinkState::Idle;
    case LinkEvent::NextPath:
        return state == LinkState::AwaitingSnd ? LinkState::Opening : state;
    case LinkEvent::SocketOpened:
        return state == LinkState::Opening ? LinkState::AwaitingSnd : state;
    case LinkEvent::FirstAudio:
        // Audio on the current socket is audio, whether or not its connected
        // signal was seen first.
        return state == LinkState::Opening || state == LinkState::AwaitingSnd ? LinkState::Streaming
                                                                              : state;
    case LinkEvent::PathsExhausted:
        return state == LinkState::Opening || state == LinkState::AwaitingSnd ? LinkState::Ended
                                                                              : state;
    case LinkEvent::Refused:
        return linkProbing(state) ? LinkState::Ended : state;
    case LinkEvent::StreamStopped:
        return state == LinkState::Streaming ? LinkState::Ended : state;
    }
    return state;
}

bool linkProbing(LinkState state)
{
    return state == LinkState::Opening || state == LinkState::AwaitingSnd
        || state == LinkState::Streaming;
}
