#pragma once

#include <QString>
#include <functional>

class QObject;

// The passwords a user gave for one receiver.
struct ReceiverPasswords
{
    QString password;    // admits to a channel
    QString iplPassword; // exempts from the daily time and inactivity limits

    bool isEmpty() const { return password.isEmpty() && iplPassword.isEmpty(); }
};

// Where the passwords are kept: the system keyring, or, where none answers
// (a headless machine), a file of the data folder only the user can read.
enum class PasswordPlace { Keyring, File };

// The text the receiver dialog shows about the place.
QString passwordPlaceText(PasswordPlace place);

// The fallback file, one entry per receiver key. Reading a missing or
// damaged file gives no passwords; a damaged file is not replaced (false,
// with the reason in error). The file is created readable by the user only.
ReceiverPasswords readPasswordFile(const QString &path, const QString &receiverKey);
bool writePasswordFile(const QString &path, const QString &receiverKey,
                       const ReceiverPasswords &passwords, QString *error);

// Reads or keeps the passwords of a receiver key. The keyring answers
// later, or not at all on some machines: done runs on the event loop once
// the keyring answered or was given up (after Timings' keyringWaitMs), never
// after context is gone. An empty pair removes the receiver's entry.
namespace PasswordStore {
void read(const QString &filePath, const QString &receiverKey, QObject *context,
          const std::function<void(const ReceiverPasswords &, PasswordPlace)> &done);
void write(const QString &filePath, const QString &receiverKey, const ReceiverPasswords &passwords,
           QObject *context, const std::function<void(PasswordPlace, const QString &error)> &done);
} // namespace PasswordStore
