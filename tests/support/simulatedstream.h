#pragma once

#include <QtGlobal>

class Engine;
class ReceiverChannel;
class QString;
class SimulatedKiwi;

// Starts the receiver on the program clock and connects the engine's first
// channel to it, capturing into captureDir. False when the receiver is not
// listening or the channel's commands do not all arrive.
bool connectOnProgramClock(Engine &engine, SimulatedKiwi &kiwi, const QString &captureDir);

// Runs a simulated receiver on the program clock: moves clockMs on to
// untilMs in steps, and after each step lets the channel take every SND
// frame the receiver sent in it before going on. False when the channel
// stops taking frames.
bool runStreamUntil(SimulatedKiwi &kiwi, const ReceiverChannel &channel, qint64 &clockMs, qint64 untilMs,
                    int stepMs = 50);
