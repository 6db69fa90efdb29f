#pragma once

#include <QJsonArray>
#include <QString>

// The "Sessions" of a receiver status log file: the program's own by
// default, or another process's.
QJsonArray recordedSessions(const QString &statusLogPath = QString());
