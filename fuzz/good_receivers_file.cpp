// The good receivers file as the program reads, lists and rewrites it.
#include "fuzzinput.h"
#include "kiwi/goodreceiverfile.h"

#include <QJsonValue>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<QJsonArray> entries = parseGoodReceivers(fuzzBytes(data, size), &error);
    if (!entries)
        return 0;
    for (const QJsonValue &value : *entries) {
        const GoodReceiverEntry entry = GoodReceiverEntry::fromJson(value.toObject());
        entry.itemText();
        entry.itemData();
        containsGoodReceiver(*entries, entry.host, entry.port);
        withoutGoodReceiver(*entries, entry.host, entry.port);
    }
    goodReceiversJson(*entries);
    return 0;
}
