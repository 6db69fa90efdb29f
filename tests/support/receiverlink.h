#pragma once

#include <QJsonArray>
#include <QString>

class MainWindow;

// Points the window at a simulated receiver on 127.0.0.1.
void pointAt(MainWindow &window, quint16 port);

// Runs the work the window queued and tells whether it then has nothing
// under way towards a receiver: no attempt running or planned, no status
// request, no socket. Every request of the window starts from one of them,
// so a test that sees that no further request reached the receiver checks
// this instead of waiting.
bool linkAtRest(const MainWindow &window);

// The sessions the status log file holds.
int recordedSessions();

// The "Sessions" of a status log file, another process's for example.
QJsonArray statusLogSessions(const QString &statusLogPath);
