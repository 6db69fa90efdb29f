#include "core/store/passwordstore.h"

#include "core/base/timings.h"
#include "core/base/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <memory>
#include FARLISTEN_KEYCHAIN_HEADER

namespace {

const QString keyringService = QStringLiteral("TORV Farlisten receivers");

QJsonObject toJson(const ReceiverPasswords &passwords)
{
    QJsonObject entry;
    if (!passwords.password.isEmpty())
        entry.insert(QStringLiteral("Password"), passwords.password);
    if (!passwords.iplPassword.isEmpty())
        entry.insert(QStringLiteral("TimeLimitPassword"), passwords.iplPassword);
    return entry;
}

ReceiverPasswords fromJson(const QJsonObject &entry)
{
    return {entry.value(QStringLiteral("Password")).toString(),
            entry.value(QStringLiteral("TimeLimitPassword")).toString()};
}

// The keyring's answer and its time limit race; whichever comes first is
// taken, the other is dropped.
class Once
{
public:
    bool take() const
    {
        const bool first = !*taken;
        *taken = true;
        return first;
    }

private:
    std::shared_ptr<bool> taken = std::make_shared<bool>(false);
};

bool keyringFailed(QKeychain::Error error)
{
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}

} // namespace

QString passwordPlaceText(PasswordPlace place)
{
    return place == PasswordPlace::Keyring
               ? QStringLiteral("Passwords are kept in the system keyring.")
               : QStringLiteral("No keyring answered: passwords are kept in a file only you can read.");
}

ReceiverPasswords readPasswordFile(const QString &path, const QString &receiverKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromJson(QJsonDocument::fromJson(file.readAll()).object().value(receiverKey.toLower()).toObject());
}

bool writePasswordFile(const QString &path, const QString &receiverKey,
                       const ReceiverPasswords &passwords, QString *error)
{
    QJsonObject root;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(existing.readAll(), &parse);
        if (!document.isObject()) {
            *error = QStringLiteral("%1 is damaged; it is left as it is").arg(QDir::toNativeSeparators(path));
            return false;
        }
        root = document.object();
    }
    if (passwords.isEmpty())
        root.remove(receiverKey.toLower());
    else
        root.insert(receiverKey.toLower(), toJson(passwords));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const FileSave save = savePrivateFile(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!save.saved())
        *error = save.reason;
    return save.saved();
}

QString keepFileCopy(const QString &path, const QString &receiverKey, const ReceiverPasswords &passwords,
                     PasswordPlace place)
{
    const ReceiverPasswords copy = place == PasswordPlace::File ? passwords : ReceiverPasswords();
    QString error;
    if (readPasswordFile(path, receiverKey) == copy || writePasswordFile(path, receiverKey, copy, &error))
        return QString();
    return place == PasswordPlace::File
               ? QStringLiteral("Receiver passwords not kept: %1").arg(error)
               : QStringLiteral("Receiver passwords kept in the keyring, but their old copy in %1 stays: %2")
                     .arg(QDir::toNativeSeparators(path), error);
}

namespace PasswordStore {

void read(const QString &filePath, const QString &receiverKey, QObject *context,
          const std::function<void(const ReceiverPasswords &, PasswordPlace)> &done)
{
    Once call;
    const auto fromFile = [=] {
        if (call.take())
            done(readPasswordFile(filePath, receiverKey), PasswordPlace::File);
    };
    auto *job = new QKeychain::ReadPasswordJob(keyringService);
    job->setAutoDelete(true);
    job->setKey(receiverKey.toLower());
    QObject::connect(job, &QKeychain::Job::finished, context, [=] {
        if (keyringFailed(job->error()))
            return fromFile();
        if (!call.take())
            return;
        // Passwords kept while no keyring answered are still found.
        done(job->error() == QKeychain::EntryNotFound
                 ? readPasswordFile(filePath, receiverKey)
                 : fromJson(QJsonDocument::fromJson(job->textData().toUtf8()).object()),
             PasswordPlace::Keyring);
    });
    QTimer::singleShot(Timings::current().keyringWaitMs, context, fromFile);
    job->start();
}

void write(const QString &filePath, const QString &receiverKey, const ReceiverPasswords &passwords,
           QObject *context, const std::function<void(PasswordPlace, const QString &trouble)> &done)
{
    Once call;
    const auto keptAt = [=](PasswordPlace place) {
        if (call.take())
            done(place, keepFileCopy(filePath, receiverKey, passwords, place));
    };
    QKeychain::Job *job = nullptr;
    if (passwords.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(keyringService);
    } else {
        auto *writing = new QKeychain::WritePasswordJob(keyringService);
        writing->setTextData(QString::fromUtf8(QJsonDocument(toJson(passwords)).toJson(QJsonDocument::Compact)));
        job = writing;
    }
    job->setAutoDelete(true);
    job->setKey(receiverKey.toLower());
    QObject::connect(job, &QKeychain::Job::finished, context, [=] {
        keptAt(keyringFailed(job->error()) ? PasswordPlace::File : PasswordPlace::Keyring);
    });
    QTimer::singleShot(Timings::current().keyringWaitMs, context, [=] { keptAt(PasswordPlace::File); });
    job->start();
}

} // namespace PasswordStore
