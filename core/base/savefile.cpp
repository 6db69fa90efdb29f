#include "core/base/savefile.h"

#include <QDir>
#include <QSaveFile>

QString FileSave::failure() const
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

namespace {

// Has write put the content into the open file, then puts the file in place.
FileSave writeAndCommit(QSaveFile &file, const QString &path, const std::function<bool(QIODevice &)> &write)
{
    if (!write(file) || !file.flush()) {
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

bool writeAll(QIODevice &file, const QByteArray &content)
{
    return file.write(content) == content.size();
}

FileSave saveWholeFile(const QString &path, const QByteArray &content, QIODevice::OpenMode extraMode)
{
    return saveWholeFile(path, [&content](QIODevice &file) { return writeAll(file, content); }, extraMode);
}

FileSave saveWholeFile(const QString &path, const std::function<bool(QIODevice &)> &write,
                       QIODevice::OpenMode extraMode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | extraMode))
        return {FileSave::Stage::Open, path, file.errorString()};
    return writeAndCommit(file, path, write);
}

FileSave savePrivateFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {FileSave::Stage::Open, path, file.errorString()};
    return writeAndCommit(file, path, [&content](QIODevice &out) { return writeAll(out, content); });
}

QString damagedCopyPath(const QString &path, const QDateTime &utc)
{
    return path + QStringLiteral(".damaged-") + utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}
