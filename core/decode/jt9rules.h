#pragma once

#include "core/base/platform.h"
#include "core/base/mode.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;

// An installation puts its markers beside the decoder; where the platform
// lists none, an installed decoder is simply executable.
bool hasInstallMarker(const QFileInfo &decoder, const Jt9Platform &platform);

// Whether a lower-case absolute path with forward slashes lies outside every
// development, build and staging copy.
bool isReleasePath(const QString &lowerPath, const Jt9Platform &platform);

// The validator: an existing file, on a release path, with the install
// marker and one of the installation's programs beside it.
bool isInstalledJt9(const QString &path, const Jt9Platform &platform);

// Adds the absolute, cleaned form of path to the candidates unless the same
// file (compared with forward slashes and without regard to letter case) is
// already there; blank paths are ignored.
void addJt9Candidate(QStringList &candidates, QSet<QString> &seen, const QString &path);

// Every file called name (any letter case) in root and its subfolders,
// newest first. Hidden files and linked folders are left out.
QStringList decodersUnder(const QString &root, const QString &name);

// The finder's candidates in the order they are tried: the stored path, the
// decoder beside the program, the platform's fixed places, then whatever the
// search roots hold, newest first. variable reads an environment variable.
QStringList jt9Candidates(const Jt9Platform &platform, const QString &storedPath, const QString &programFolder,
                          const std::function<QString(const QString &)> &variable);

// One jt9 run over one slice of one slot's audio.
struct Jt9Run
{
    Mode mode = Mode::Ft8;
    int depth = 2;
    // The search band; the four slices together cover 0 to 3000 Hz.
    int lowHz = 0;
    int highHz = 3000;
    // The listener's own call; empty when none is set.
    QString myCall;
    // Absolute: jt9 would take a name that starts with "-" for an option.
    QString wavPath;
};

// jt9 reads the value of -c and -x as Fortran list-directed input: "b" is
// its word for blank, an empty value stops it with a runtime error, a
// value that starts with "-" is taken for a missing one, and a bare value
// ends at its first "/" or ",". So a blank call is "b", a call of letters
// and digits goes in upper case as it is, and any other is quoted in
// apostrophes so that jt9 reads it whole.
QString jt9CallValue(const QString &call);

// jt9's arguments for the run. Its my call is the listener's own or blank
// and its his call (and with it his grid) blank: left out, they would be
// jt9's example calls, and its a-priori decoding would find messages to
// them that no one decoded.
QStringList jt9Arguments(const Jt9Run &run);
