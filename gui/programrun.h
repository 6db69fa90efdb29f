#pragma once

struct StartOptions;

// Builds the main window for the options, shows it unless headless, and runs
// the event loop until Exit or a termination signal ends it; the window's
// teardown has run when it returns the exit code.
int runProgram(const StartOptions &options);

// Prints a command line's answer (help, version, a mistake) where it
// belongs and returns its exit code.
struct CommandLine;
int answerCommandLine(const CommandLine &line);
