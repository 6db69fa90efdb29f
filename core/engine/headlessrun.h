#pragma once

struct CommandLine;
struct StartOptions;

// A run without a window: the engine alone under a QCoreApplication, no
// GUI platform at all. Activity lines and each decode (as ALL.TXT writes
// it) go to standard output, warnings to standard error. Runs the event
// loop until a termination signal; every channel's session is recorded
// when it returns the exit code.
int runHeadless(const StartOptions &options);

// Prints a command line's answer (help, version, a mistake) where it
// belongs and returns its exit code.
int answerCommandLine(const CommandLine &line);
