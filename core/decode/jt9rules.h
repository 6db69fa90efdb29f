#pragma once

#include "core/base/platform.h"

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
