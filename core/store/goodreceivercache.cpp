#include "core/store/goodreceivercache.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>

namespace {

// Copies the bytes from start up to end of one file into another, a piece
// at a time, so that a long list is never held whole.
bool copyRange(QFile &from, qint64 start, qint64 end, QIODevice &to)
{
    constexpr qint64 piece = 1 << 20;
    if (!from.seek(start))
        return false;
    for (qint64 at = start; at < end; at += piece) {
        const QByteArray bytes = from.read(qMin(piece, end - at));
        if (bytes.size() != qMin(piece, end - at) || !writeAll(to, bytes))
            return false;
    }
    return true;
}

quint64 keyHash(const QString &host, int port)
{
    return quint32(qHash(receiverKey(host, port))); // 32 bits: the index keeps the row in the lower half
}

} // namespace

bool GoodReceiverCache::Stamp::operator==(const Stamp &other) const
{
    return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs
           && changedMs == other.changedMs;
}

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
    if (!read.opened)
        return read;
    const QByteArray content = file.readAll();
    read.entries = parseGoodReceivers(content, &read.error);
    if (read.entries)
        read.end = arrayEnd(content);
    return read;
}

const GoodReceiverCache::State &GoodReceiverCache::state(const QString &path, bool *fresh)
{
    const Stamp stamp = stampOf(path);
    const bool changed = path != readPath || !readStamp || !(*readStamp == stamp);
    if (fresh)
        *fresh = changed;
    if (changed)
        read(path, stamp);
    return current;
}

void GoodReceiverCache::read(const QString &path, const Stamp &stamp)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        startOver(path, stamp, {true, true, QString()});
        end = readJsonArrayInPieces(file, [this](const QJsonArray &elements) {
            addAll(elements);
            return true;
        });
        if (end) {
            finishIndex();
            return;
        }
    }
    // Missing, or no array as Qt reads one: Qt's reading of the whole file
    // tells why.
    take(path, stamp, readGoodReceivers(path));
}

bool GoodReceiverCache::lists(const QString &host, int port) const
{
    const QString key = receiverKey(host, port);
    const quint64 hash = keyHash(host, port);
    for (auto it = std::lower_bound(byKey.begin(), byKey.end(), hash << 32); it != byKey.end() && *it >> 32 == hash;
         ++it) {
        const Row &row = rows.at(int(*it & 0xffffffffu));
        if (receiverKey(hostOf(row), row.port) == key)
            return true;
    }
    return false;
}

GoodReceiverEntry GoodReceiverCache::entry(int index) const
{
    const Row &row = rows.at(index);
    GoodReceiverEntry entry;
    entry.host = hostOf(row);
    entry.port = row.port;
    entry.frequencyMhz = row.frequencyMhz;
    entry.lastDecodeCount = row.lastDecodeCount;
    return entry;
}

QVector<int> GoodReceiverCache::listedIndexes() const
{
    QVector<int> listed;
    listed.reserve(size());
    for (int i = 0; i < size(); ++i) {
        const Row &row = rows.at(i);
        const QChar *host = hosts.constData() + row.hostStart;
        if (std::any_of(host, host + row.hostLength, [](QChar c) { return !c.isSpace(); }))
            listed << i;
    }
    return listed;
}

QVector<GoodReceiverEntry> GoodReceiverCache::entries() const
{
    QVector<GoodReceiverEntry> all;
    all.reserve(size());
    for (int i = 0; i < size(); ++i)
        all << entry(i);
    return all;
}

FileSave GoodReceiverCache::append(const QString &path, const QJsonObject &record)
{
    if (!current.opened) {
        const QJsonArray entries{record};
        const QByteArray content = goodReceiversJson(entries);
        const FileSave save = saveWholeFile(path, content);
        if (save.saved())
            wrote(path, entries, content);
        return save;
    }
    return spliceInto(path, record);
}

FileSave GoodReceiverCache::spliceInto(const QString &path, const QJsonObject &record)
{
    const QByteArray element = appendedElement(record, end->empty);
    QFile old(path);
    const bool opened = old.open(QIODevice::ReadOnly);
    const qint64 oldSize = old.size();
    const FileSave save = saveWholeFile(path, [&](QIODevice &file) {
        return opened && copyRange(old, 0, end->lastElementEnd, file) && writeAll(file, element)
               && copyRange(old, end->closingBracket, oldSize, file);
    });
    if (!save.saved())
        return save;
    add(GoodReceiverEntry::fromJson(record));
    std::inplace_merge(byKey.begin(), byKey.end() - 1, byKey.end());
    end->closingBracket = end->lastElementEnd + element.size();
    end->lastElementEnd = end->closingBracket - 1;
    end->empty = false;
    readStamp = stampOf(path);
    return save;
}

void GoodReceiverCache::wrote(const QString &path, const QJsonArray &entries, const QByteArray &content)
{
    take(path, stampOf(path), {true, entries, QString(), arrayEnd(content)});
}

void GoodReceiverCache::take(const QString &path, const Stamp &stamp, const GoodReceiversRead &read)
{
    startOver(path, stamp, {read.opened, read.entries.has_value(), read.error});
    end = read.end;
    addAll(read.entries.value_or(QJsonArray()));
    finishIndex();
}

void GoodReceiverCache::startOver(const QString &path, const Stamp &stamp, const State &state)
{
    readPath = path;
    readStamp = stamp;
    current = state;
    end.reset();
    hosts.clear();
    rows.clear();
    byKey.clear();
}

void GoodReceiverCache::addAll(const QJsonArray &elements)
{
    for (const QJsonValue &element : elements) {
        if (element.isObject())
            add(GoodReceiverEntry::fromJson(element.toObject()));
    }
}

void GoodReceiverCache::add(const GoodReceiverEntry &entry)
{
    const Row row{int(hosts.size()), int(entry.host.size()), entry.port, entry.lastDecodeCount, entry.frequencyMhz};
    hosts += entry.host;
    const quint64 key = keyHash(entry.host, entry.port) << 32 | quint64(rows.size());
    rows << row;
    byKey << key;
}

void GoodReceiverCache::finishIndex()
{
    hosts.squeeze();
    rows.squeeze();
    byKey.squeeze();
    std::sort(byKey.begin(), byKey.end());
}

QString GoodReceiverCache::hostOf(const Row &row) const
{
    return hosts.mid(row.hostStart, row.hostLength);
}
