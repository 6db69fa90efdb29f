#include "kiwi/goodreceivercache.h"

#include "kiwi/goodreceiverfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <filesystem>

bool GoodReceiverCache::Stamp::operator==(const Stamp &other) const
{
    return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs
           && changedMs == other.changedMs;
}

// A file that is missing or cannot be examined gives the default stamp. Two of these are equal, so
// such a file is not tried again at every call.
GoodReceiverCache::Stamp GoodReceiverCache::stampOf(const QString &path)
{
    const std::filesystem::path file(QFile::encodeName(path).toStdString());
    std::error_code error;
    Stamp stamp;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return stamp;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error)
        return stamp;
    stamp.exists = true;
    stamp.size = qint64(size);
    stamp.modifiedNs =
        qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
    // A file put in place by a rename keeps its own modification time.
    stamp.changedMs = QFileInfo(path).metadataChangeTime().toMSecsSinceEpoch();
    return stamp;
}

GoodReceiversRead readGoodReceivers(const QString &path)
{
    GoodReceiversRead read;
    QFile file(path);
    read.opened = file.open(QIODevice::ReadOnly);
    if (read.opened)
        read.entries = parseGoodReceivers(file.readAll(), &read.error);
    return read;
}

const GoodReceiverCache::State &GoodReceiverCache::state(const QString &path, bool *fresh)
{
    const Stamp stamp = stampOf(path);
    const bool changed = path != readPath || !readStamp || !(*readStamp == stamp);
    if (fresh)
        *fresh = changed;
    if (changed)
        take(path, stamp, readGoodReceivers(path));
    return current;
}

bool GoodReceiverCache::lists(const QString &host, int port) const
{
    return keys.contains(receiverKey(host, port));
}

void GoodReceiverCache::wrote(const QString &path, const QJsonArray &entries)
{
    take(path, stampOf(path), {true, entries, QString()});
}

void GoodReceiverCache::take(const QString &path, const Stamp &stamp, const GoodReceiversRead &read)
{
    readPath = path;
    readStamp = stamp;
    current = {read.opened, read.entries.has_value(), read.error};
    keys.clear();
    for (const QJsonValue &element : read.entries.value_or(QJsonArray())) {
        const QJsonObject object = element.toObject();
        if (element.isObject())
            keys.insert(receiverKey(object.value(QLatin1String("Host")).toString(),
                                    object.value(QLatin1String("Port")).toInt(8073)));
    }
}
