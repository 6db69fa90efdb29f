#pragma once

#include <QtGlobal>

class MainWindow;
class QString;
class SimulatedKiwi;

// Starts the receiver on the program clock and connects the window to it,
// capturing into captureDir. False when the receiver is not listening or the
// window's commands do not all arrive.
bool connectOnProgramClock(MainWindow &window, SimulatedKiwi &kiwi, const QString &captureDir);

// Runs a simulated receiver on the program clock: moves clockMs on to
// untilMs in steps, and after each step lets the window take every SND
// frame the receiver sent in it before going on. False when the window
// stops taking frames.
bool runStreamUntil(SimulatedKiwi &kiwi, const MainWindow &window, qint64 &clockMs, qint64 untilMs,
                    int stepMs = 50);
