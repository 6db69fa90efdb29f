#pragma once

struct StartOptions;

// A run with a window: the engine and the main window over it, shown, the
// event loop run until Exit or a termination signal ends it; the engine's
// teardown has run when it returns the exit code.
int runWindowed(const StartOptions &options);
