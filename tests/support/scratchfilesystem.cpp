/*
 * Ties a tmpfs mount to the object's life. The constructor leaves a reason in problem when it
 * cannot mount, and the destructor unmounts only when there is none, so it never detaches
 * something this object did not mount.
 */
#include "scratchfilesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

ScratchFileSystem::ScratchFileSystem(const QString &folder, int kibibytes)
    : mountPoint(QDir::cleanPath(folder))
{
    if (geteuid() != 0) {
        problem = QStringLiteral("a file system can be mounted only by root");
        return;
    }
    QDir().mkpath(mountPoint);
    const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(kibibytes) + "k";
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, options.constData()) != 0)
        problem = QStringLiteral("tmpfs could not be mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

ScratchFileSystem::~ScratchFileSystem()
{
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (problem.isEmpty())
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
}

QString ScratchFileSystem::unavailable() const
{
    return problem;
}

void ScratchFileSystem::fill()
{
    QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
    // Unbuffered, so a full file system shows in the result of write() itself.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray page(4096, 'x');
    while (filler.write(page) == page.size()) {
    }
    // Whole pages go in first for speed; single bytes then use up what a page no longer fits into.
    while (filler.write("x", 1) == 1) {
    }
}

bool ScratchFileSystem::makeReadOnly()
{
    return ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
           == 0;
}
