#pragma once

#include "app/platform.h"

#include <QString>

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
