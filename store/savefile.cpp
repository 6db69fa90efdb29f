#include "store/savefile.h"

#include <QDir>
#include <QSaveFile>

QString FileSave::failure() const
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

FileSave saveWholeFile(const QString &path, const QByteArray &content, QIODevice::OpenMode extraMode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | extraMode))
        return {FileSave::Stage::Open, path, file.errorString()};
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

QString damagedCopyPath(const QString &path, const QDateTime &utc)
{
    return path + QStringLiteral(".damaged-") + utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}
