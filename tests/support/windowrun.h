#pragma once

#include "core/engine/commandline.h"

#include <QString>

#include <memory>

class Engine;
class MainWindow;
class ReceiverChannel;
class SimulatedKiwi;

// A windowed run as the program starts one: the engine started with the
// options, then the window over it.
class WindowRun
{
public:
    explicit WindowRun(const StartOptions &options = StartOptions());
    ~WindowRun();

    Engine &engine() const { return *runEngine; }
    MainWindow &window() const { return *shown; }
    ReceiverChannel &channel(int index = 0) const;
    // The text of the window's status line.
    QString statusLine() const;

private:
    std::unique_ptr<Engine> runEngine;
    std::unique_ptr<MainWindow> shown;
};

// Connects the engine's first channel to the simulated receiver, which
// listens, and waits until its stream, and so its session, is up.
bool streamFrom(Engine &engine, const SimulatedKiwi &kiwi);
