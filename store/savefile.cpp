#include "store/savefile.h"

#include <QDir>
#include <QSaveFile>

QString FileSave::failure() const
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

namespace {

// Writes the content into the open file and puts it in place.
FileSave writeAndCommit(QSaveFile &file, const QString &path, const QByteArray &content)
{
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString().isEmpty() ? QStringLiteral("the data could not be written")
                                                            : file.errorString();
        file.cancelWriting();
        return {FileSave::Stage::Write, path, reason};
    }
    if (!file.commit())
        return {FileSave::Stage::Commit, path, file.errorString()};
    return {FileSave::Stage::Saved, path, QString()};
}

} // namespace

FileSave saveWholeFile(const QString &path, const QByteArray &content, QIODevice::OpenMode extraMode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | extraMode))
        return {FileSave::Stage::Open, path, file.errorString()};
    return writeAndCommit(file, path, content);
}

FileSave savePrivateFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {FileSave::Stage::Open, path, file.errorString()};
    return writeAndCommit(file, path, content);
}

QString damagedCopyPath(const QString &path, const QDateTime &utc)
{
    // The stamp has no colons, which Windows does not allow in file names, and counts whole
    // seconds, so two calls within one second give the same name.
    return path + QStringLiteral(".damaged-") + utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}
