#pragma once

#include <QString>

// The program's version, "1.03".
QString programVersion();

// The short commit hash the program was built from, empty when unknown.
QString buildRevision();
