#pragma once

#include "core/base/mode.h"
#include "core/store/channelconfig.h"

#include <QList>

#include <memory>

class Engine;
class ReceiverChannel;

// An engine started as a run without a command line starts it, or with
// these channels as --channel gives them; a failed start is a warning.
std::unique_ptr<Engine> startedEngine(const QList<ChannelConfig> &channels = {});

// A channel on a receiver at 127.0.0.1 that nothing needs to reach.
ChannelConfig channelOn(double frequencyMhz, Mode mode = Mode::Ft8);

ReceiverChannel &firstChannel(const Engine &engine);
