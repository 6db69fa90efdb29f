#pragma once

#include <QJsonArray>
#include <QString>

class Engine;
struct ReceiverPasswords;

// Points the engine's first channel at a simulated receiver on 127.0.0.1.
void pointAt(Engine &engine, quint16 port);

// Starts the engine as a run without options does, then points it at the
// simulated receiver on port; false when it does not start.
bool startPointedAt(Engine &engine, quint16 port);

// Keeps passwords for the receiver at host:port where a machine without a
// keyring keeps them, as the test machines are.
void keepPasswords(const QString &host, int port, const ReceiverPasswords &passwords);

// Runs the work the engine queued and tells whether it then has nothing
// under way towards a receiver: no attempt running or planned, no status
// request, no socket, on any channel. Every request starts from one of
// them, so a test that sees that no further request reached the receiver
// checks this instead of waiting.
bool linkAtRest(const Engine &engine);

// The sessions the status log file holds.
int recordedSessions();

// The "Sessions" of a status log file, another process's for example.
QJsonArray statusLogSessions(const QString &statusLogPath);
