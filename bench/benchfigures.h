#pragma once

#include "core/decode/decodelines.h"

#include <QList>
#include <QString>

// The cores this process may run on (taskset narrows them).
int usableCores();

// CPU seconds of this process and of its finished children.
double cpuSeconds();

// One jt9 over the whole band at depth 2, as an installed WSJT-X decodes a
// slot, run in folder, which keeps its FFT plans between runs; its decodes
// merged.
QList<Ft8Decode> fullBandDecodes(const QString &folder, const QString &wavPath, Mode mode = Mode::Ft8);
