#include "core/store/statuslogfile.h"

#include "core/base/savefile.h"
#include "core/store/profile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLockFile>

namespace StatusLogFile {

namespace {

// A writer holds the lock for milliseconds; one that waits longer than this
// has met a lock that is not let go, and writes without it rather than lose
// the session.
constexpr int lockWaitMs = 5000;

// The status log as it stands: an empty root when there is no file yet;
// nothing when the file is there but cannot be read as a JSON object.
std::optional<QJsonObject> currentLog(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QJsonObject();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return statusLogRoot(file.readAll());
}

} // namespace

QStringList addSession(const QString &path, const ReceiverSession &session, qint64 endMs)
{
    QStringList lines;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(lockWaitMs);
    if (!lock.tryLock(lockWaitMs))
        lines << QStringLiteral("The status log lock %1; the session is added without it.")
                     .arg(lock.error() == QLockFile::LockFailedError ? QStringLiteral("is held by another run")
                                                                      : QStringLiteral("cannot be made"));
    std::optional<QJsonObject> root = currentLog(path);
    if (!root) {
        // The file's history is kept beside it before the new log takes its
        // place; if it cannot be, the file is left alone.
        QFile damaged(path);
        const QString copy = damagedCopyPath(path, QDateTime::fromMSecsSinceEpoch(endMs, Qt::UTC));
        if (!damaged.copy(copy)) {
            lines << QStringLiteral("Status log save failed: %1").arg(damaged.errorString());
            return lines;
        }
        lines << QStringLiteral("The damaged status log was kept as %1.").arg(copy);
    }
    const FileSave save =
        saveWholeFile(path, indentedJson(withCompletedSession(root.value_or(QJsonObject()), session, endMs)));
    if (!save.saved())
        lines << QStringLiteral("Status log save failed: %1").arg(save.failure());
    return lines;
}

QString historyText(const QString &path)
{
    QFile file(path);
    std::optional<QByteArray> content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    return statusHistoryLines(content).join(QLatin1Char('\n'));
}

} // namespace StatusLogFile
