#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A path that is either absolute or lies under the folder an environment
// variable names; with an empty or unset variable the path is skipped.
struct PlacedPath
{
    QString baseVariable;
    QString path;
};

// Where an installed WSJT-X keeps its decoder and how to tell an installed
// copy from a development one, on one operating system.
struct Jt9Platform
{
    // The decoder's file name ("jt9.exe").
    QString decoderName;
    // The filter list of the manual selection's open-file dialog.
    QString dialogFilter;
    // One of these must lie beside an installed decoder (the Qt libraries of
    // a Windows installation). Empty: the decoder file must be executable.
    QStringList installMarkers;
    // One of these programs must lie beside an installed decoder.
    QStringList guiExecutables;
    // Lower-case path beginnings of development copies.
    QStringList forbiddenPrefixes;
    // Candidates tried after the stored path and the one beside the program.
    QList<PlacedPath> fixedCandidates;
    // Folders searched, with all their subfolders, for the decoder.
    QList<PlacedPath> searchRoots;
    // The separator of the PATH list.
    QChar pathListSeparator;
};

// The rules of each platform, as values, so both can be checked anywhere.
const Jt9Platform &windowsJt9Platform();
const Jt9Platform &linuxJt9Platform();

// The rules of the platform the program runs on.
const Jt9Platform &currentJt9Platform();

// The paths of the list in order, each with its variable's folder prefixed;
// those whose variable is empty are left out.
QStringList resolvePlacedPaths(const QList<PlacedPath> &places,
                               const std::function<QString(const QString &)> &variable);

// The processors this process may run on: those its affinity mask allows
// where the system says, else all of them.
int usableProcessorCount();
