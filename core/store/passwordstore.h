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
    bool operator==(const ReceiverPasswords &other) const
    {
        return password == other.password && iplPassword == other.iplPassword;
    }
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

// Brings the file's entry for the receiver key in line with the place the
// passwords were just kept at: the file holds a copy only while no keyring
// holds them, so that an old copy cannot bring back a password since
// changed or cleared in the keyring. A file that already agrees is left
// as it is: a machine with a keyring gets none. Returns what went wrong as
// a line for the activity log, empty when nothing did.
QString keepFileCopy(const QString &path, const QString &receiverKey, const ReceiverPasswords &passwords,
                     PasswordPlace place);

// Reads or keeps the passwords of a receiver key. The keyring answers
// later, or not at all on some machines: done runs on the event loop once
// the keyring answered or was given up (after Timings' keyringWaitMs), never
// after context is gone. An empty pair removes the receiver's entry; what
// went wrong in keeping them comes as trouble, empty when nothing did.
namespace PasswordStore {
void read(const QString &filePath, const QString &receiverKey, QObject *context,
          const std::function<void(const ReceiverPasswords &, PasswordPlace)> &done);
void write(const QString &filePath, const QString &receiverKey, const ReceiverPasswords &passwords,
           QObject *context, const std::function<void(PasswordPlace, const QString &trouble)> &done);
} // namespace PasswordStore
