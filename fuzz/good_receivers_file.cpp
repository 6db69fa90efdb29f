// The good receivers file as the program reads, lists and rewrites it, and
// as the recordings' cache keeps it and adds to it: read a piece at a time,
// it must give what Qt finds in the whole text, and a receiver added must
// leave every other element as it was.
#include "fuzzinput.h"
#include "core/store/goodreceivercache.h"
#include "core/store/goodreceiverfile.h"
#include "core/base/jsonarrayreader.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        __builtin_trap();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        __builtin_trap();
    return file.readAll();
}

// Cut between every two elements, the text must still read as the whole.
void readInPieces(const QByteArray &content, const std::optional<QJsonArray> &whole)
{
    QByteArray text = content;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    int next = 0;
    const std::optional<ArrayEnd> end = readJsonArrayInPieces(
        buffer,
        [&](const QJsonArray &elements) {
            // Elements before a fault further on may come: only a whole
            // that Qt reads must match.
            for (const QJsonValue &element : elements)
                if (whole && (next >= whole->size() || whole->at(next++) != element))
                    __builtin_trap();
            return true;
        },
        1);
    if (end.has_value() != whole.has_value() || (whole && next != whole->size()))
        __builtin_trap();
}

bool sameEntry(const GoodReceiverEntry &one, const GoodReceiverEntry &other)
{
    return one.host == other.host && one.port == other.port && one.frequencyMhz == other.frequencyMhz
           && one.lastDecodeCount == other.lastDecodeCount;
}

// The cache lists every object element as the program reads it.
void checkCache(GoodReceiverCache &cache, const QJsonArray &entries)
{
    int row = 0;
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            continue;
        const GoodReceiverEntry entry = GoodReceiverEntry::fromJson(value.toObject());
        if (row >= cache.size() || !sameEntry(cache.entry(row++), entry) || !cache.lists(entry.host, entry.port))
            __builtin_trap();
        entry.itemText();
        entry.itemData();
        isGoodReceiver(value, entry.host, entry.port);
        withoutGoodReceiver(entries, entry.host, entry.port);
    }
    if (row != cache.size())
        __builtin_trap();
}

// A new receiver goes in as the last element, the others unchanged.
void appendTo(GoodReceiverCache &cache, const QString &path, const QJsonArray &entries)
{
    const QJsonObject record = goodReceiverRecord(QStringLiteral("fuzz.example.org"), 8073, 14.074, 1,
                                                  QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    if (cache.lists(QStringLiteral("fuzz.example.org"), 8073))
        return;
    if (!cache.append(path, record).saved() || !cache.lists(QStringLiteral("fuzz.example.org"), 8073))
        __builtin_trap();
    QJsonArray expected = entries;
    expected.append(record);
    if (parseGoodReceivers(readFile(path)) != std::optional<QJsonArray>(expected))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzzBytes(data, size);
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("good-kiwi-receivers.json"));
    writeFile(path, content);
    const std::optional<QJsonArray> entries = parseGoodReceivers(content);
    readInPieces(content, entries);

    GoodReceiverCache cache;
    if (cache.state(path).valid != entries.has_value())
        __builtin_trap();
    if (!entries)
        return 0;
    checkCache(cache, *entries);
    appendTo(cache, path, *entries);
    goodReceiversJson(*entries);
    return 0;
}
