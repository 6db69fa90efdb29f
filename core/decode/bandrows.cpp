#include "core/decode/bandrows.h"

#include <algorithm>

QList<BandRow> mergeBandRows(const QList<BandRows> &channels, const QStringList &shownBands)
{
    QList<BandRow> merged;
    for (const BandRows &channel : channels) {
        if (!shownBands.isEmpty() && !shownBands.contains(channel.band))
            continue;
        for (const DecodeRow &row : channel.rows)
            merged.append({channel.band, row});
    }
    std::stable_sort(merged.begin(), merged.end(), [](const BandRow &a, const BandRow &b) {
        return a.row.slotStartMs < b.row.slotStartMs;
    });
    return merged;
}
