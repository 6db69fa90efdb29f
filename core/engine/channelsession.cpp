#include "core/engine/receiverchannel_p.h"

#include "core/base/clock.h"

void ReceiverChannelPrivate::beginSession()
{
    const QString host = config.host.trimmed();
    if (activeSession || host.isEmpty())
        return;
    activeSession = ReceiverSession{host, config.port, config.frequencyMhz, Clock::nowMs(), 0, config.mode};
    Q_EMIT q->sessionStarted(*activeSession);
}

void ReceiverChannelPrivate::endSession()
{
    if (!activeSession)
        return;
    const ReceiverSession ended = *std::exchange(activeSession, std::nullopt);
    const qint64 now = Clock::nowMs();
    streamedMs = now - ended.startMs;
    Q_EMIT q->sessionEnded(ended, now);
}
