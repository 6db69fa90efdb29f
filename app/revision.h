#pragma once

#include <QString>

// The short commit hash the program was built from, empty when unknown.
QString buildRevision();
