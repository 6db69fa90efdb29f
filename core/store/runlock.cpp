#include "core/store/runlock.h"

#include <QDir>
#include <QFileInfo>

RunLock::RunLock(const QString &path) : lockPath(path), lock(path)
{
    // A live run holds its lock however long it runs; only a run that is
    // gone leaves a lock that may be taken over.
    lock.setStaleLockTime(0);
}

bool RunLock::acquire(QString *reason)
{
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    if (lock.tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    lock.getLockInfo(&pid, &host, &application);
    if (reason) {
        if (lock.error() == QLockFile::LockFailedError)
            *reason = QStringLiteral("Another TORV Farlisten run (process %1) is using the data folder %2. "
                                     "Stop it first, or give this run its own data folder.")
                          .arg(QString::number(pid), QDir::toNativeSeparators(QFileInfo(lockPath).absolutePath()));
        else
            *reason = QStringLiteral("The data folder lock %1 cannot be made.").arg(QDir::toNativeSeparators(lockPath));
    }
    return false;
}
