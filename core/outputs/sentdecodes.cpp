#include "core/outputs/sentdecodes.h"

void SentDecodeTable::prune(qint64 nowMs)
{
    for (auto entry = sentAtMs.begin(); entry != sentAtMs.end();) {
        if (nowMs - entry.value() > keepMs)
            entry = sentAtMs.erase(entry);
        else
            ++entry;
    }
}

bool SentDecodeTable::contains(const QString &key) const
{
    return sentAtMs.contains(key);
}

void SentDecodeTable::remember(const QString &key, qint64 nowMs)
{
    sentAtMs.insert(key, nowMs);
}

int SentDecodeTable::size() const
{
    return sentAtMs.size();
}
