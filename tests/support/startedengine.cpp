#include "startedengine.h"

#include "core/engine/engine.h"

std::unique_ptr<Engine> startedEngine(const QList<ChannelConfig> &channels)
{
    auto engine = std::make_unique<Engine>();
    StartOptions options;
    options.channels = channels;
    QString failure;
    if (!engine->start(options, &failure))
        qWarning("%s", qPrintable(failure));
    return engine;
}

ChannelConfig channelOn(double frequencyMhz, Mode mode)
{
    ChannelConfig channel;
    channel.host = QStringLiteral("127.0.0.1");
    channel.port = 8073;
    channel.frequencyMhz = frequencyMhz;
    channel.mode = mode;
    return channel;
}

ReceiverChannel &firstChannel(const Engine &engine)
{
    return *engine.channels().first();
}
