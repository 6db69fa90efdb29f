#pragma once

#include <QString>
#include <QStringList>

// The text commands a receiver is sent.
namespace ReceiverCommands {

// The seven commands sent once when the socket opens, in order, tuned to
// upper sideband on the dial frequency.
QStringList opening(double frequencyMhz);

// Keeps the receiver from dropping the client.
QString keepalive();

} // namespace ReceiverCommands
