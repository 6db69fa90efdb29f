#include "core/decode/decodehistory.h"

int DecodeHistory::addSlot(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    int added = 0;
    for (const Ft8Decode &decode : decodes) {
        if (const std::optional<DecodeRow> row = decodeRow(slotStartMs, decode)) {
            rowList << *row;
            ++added;
        }
    }
    const QStringList kept = keptPeriods(times(), keptPeriodCount);
    for (int row = rowList.size() - 1; row >= 0; --row) {
        if (!kept.contains(rowList.at(row).time.trimmed()))
            rowList.removeAt(row);
    }
    return added;
}

void DecodeHistory::clear()
{
    rowList.clear();
}

const QList<DecodeRow> &DecodeHistory::rows() const
{
    return rowList;
}

LatestPeriod DecodeHistory::latest() const
{
    QList<std::optional<int>> snrs;
    for (const DecodeRow &row : rowList)
        snrs << row.decode.shownSnr;
    return latestPeriod(times(), snrs);
}

QStringList DecodeHistory::times() const
{
    QStringList texts;
    for (const DecodeRow &row : rowList)
        texts << row.time;
    return texts;
}
