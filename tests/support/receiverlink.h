#pragma once

#include <QJsonArray>
#include <QString>

class MainWindow;

// Points the window at a simulated receiver on 127.0.0.1.
void pointAt(MainWindow &window, quint16 port);

// The sessions the status log file holds.
int recordedSessions();

// The "Sessions" of a status log file, another process's for example.
QJsonArray statusLogSessions(const QString &statusLogPath);
