// The good receivers file as the program reads, lists and rewrites it, and
// as the recordings' cache keeps it.
#include "fuzzinput.h"
#include "kiwi/goodreceivercache.h"
#include "kiwi/goodreceiverfile.h"

#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzzBytes(data, size);
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("good-kiwi-receivers.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        __builtin_trap();
    file.close();
    GoodReceiverCache cache;
    cache.state(path);

    const std::optional<QJsonArray> entries = parseGoodReceivers(content);
    if (!entries)
        return 0;
    for (const QJsonValue &value : *entries) {
        const GoodReceiverEntry entry = GoodReceiverEntry::fromJson(value.toObject());
        entry.itemText();
        entry.itemData();
        cache.lists(entry.host, entry.port);
        isGoodReceiver(value, entry.host, entry.port);
        withoutGoodReceiver(*entries, entry.host, entry.port);
    }
    goodReceiversJson(*entries);
    return 0;
}
