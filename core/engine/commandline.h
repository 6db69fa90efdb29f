#pragma once

#include "core/store/channelconfig.h"

#include <optional>

#include <QString>
#include <QStringList>

// What the command line asks of a run that goes on to the window.
struct StartOptions
{
    bool connect = false;  // connect to the profile's receiver once the window is up
    bool headless = false; // no window, activity on standard output, reconnection on
    QString profilePath;   // loaded after the startup profile; empty for none
    // --channel, in order: the run's channels instead of the profile's.
    QList<ChannelConfig> channels;
};

// One --channel value, "HOST:PORT,MHZ[,MODE]"; nothing, with the reason in
// error, when it does not read so.
std::optional<ChannelConfig> parseChannelOption(const QString &text, QString *error = nullptr);

// The command line read: either a run with its options, or an answer to
// print (help, version, a mistake) and the exit code to end with.
struct CommandLine
{
    bool run = true;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    StartOptions options;
};

// "TORV Farlisten 1.03" and the commit the program was built from.
QString versionText();

// The arguments without the options Qt's application object reads itself
// (-platform offscreen, -style fusion, -reverse, ...), which the program
// has always accepted.
QStringList withoutQtOptions(const QStringList &arguments);

// Reads the arguments (the program's name first); Qt's own options are
// left to the application object. The help text needs an
// application object, so one must exist.
CommandLine parseCommandLine(const QStringList &arguments);

// parseCommandLine on the process's arguments, before the program's own
// application object exists: it needs no display, so --help and --version
// work on a machine without one.
CommandLine readCommandLine(int argc, char **argv);
