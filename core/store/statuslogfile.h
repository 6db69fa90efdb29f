#pragma once

#include "core/store/sessionrecord.h"

#include <QStringList>

// The status log file. Every run that shares the data folder adds its
// sessions to it, so each addition reads the file again under a lock file
// beside it and writes it back before the lock is let go: no writer drops
// another's session.
namespace StatusLogFile {

// Adds the session, ended at endMs, to the log at path. A file that cannot
// be read as a log is copied aside first and left alone if it cannot be.
// Returns the activity lines that tell what went wrong or was kept.
QStringList addSession(const QString &path, const ReceiverSession &session, qint64 endMs);

// The history lines of the log's sessions, for the status log window.
QString historyText(const QString &path);

} // namespace StatusLogFile
