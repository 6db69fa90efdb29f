#pragma once

#include <QString>
#include <QStringList>

// The text commands a receiver is sent.
namespace ReceiverCommands {

// The seven commands sent once when the socket opens, in order, tuned to
// upper sideband on the dial frequency, logging in with the passwords.
QStringList opening(double frequencyMhz, const QString &password = QString(),
                    const QString &iplPassword = QString());

// "SET auth t=kiwi p=<password>[ ipl=<password>]", both percent-encoded;
// no password stays "p=".
QString auth(const QString &password, const QString &iplPassword = QString());

// The command as a log line may show it: passwords replaced by "(hidden)".
QString shownInLog(const QString &command);

// Keeps the receiver from dropping the client.
QString keepalive();

} // namespace ReceiverCommands
