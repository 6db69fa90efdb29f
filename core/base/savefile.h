#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <functional>

// The outcome of writing one whole file through QSaveFile.
struct FileSave
{
    enum class Stage { Saved, Open, Write, Commit };

    Stage stage = Stage::Saved;
    QString path;
    // The file's error text when it failed.
    QString reason;

    bool saved() const { return stage == Stage::Saved; }
    // "path: reason", the one line that tells what failed.
    QString failure() const;
};

// Replaces the file at path by content, or leaves it as it was. Qt can
// report a commit as done after a buffered write failed (a full disk), which
// would put a short or empty file in place of a good one, so every write is
// checked and flushed before the commit, and any failure cancels it.
// extraMode adds to WriteOnly (Text for the platform's line ends).
FileSave saveWholeFile(const QString &path, const QByteArray &content,
                       QIODevice::OpenMode extraMode = QIODevice::NotOpen);

// saveWholeFile for content too large to hold at once: write puts it into
// the file piece by piece, and returns false when a piece did not go in.
FileSave saveWholeFile(const QString &path, const std::function<bool(QIODevice &file)> &write,
                       QIODevice::OpenMode extraMode = QIODevice::NotOpen);

// Writes all of content to file; false when it did not all go in.
bool writeAll(QIODevice &file, const QByteArray &content);

// saveWholeFile for a file only the user may read and write: the temporary
// file is made so before any of the content is written to it.
FileSave savePrivateFile(const QString &path, const QByteArray &content);

// Where a damaged file is kept, at the UTC time utc, before a new one takes
// its place: "<path>.damaged-yyyyMMddTHHmmssZ".
QString damagedCopyPath(const QString &path, const QDateTime &utc);
