#include "core/decode/decoderows.h"

#include "core/decode/slot.h"

#include <algorithm>

QStringList DecodeRow::cells() const
{
    return {time, snr, dt, df, message};
}

std::optional<DecodeRow> decodeRow(qint64 slotStartMs, const Ft8Decode &decode)
{
    if (decode.text.isEmpty())
        return std::nullopt;
    return DecodeRow{slotStartMs, slotLabel(slotStartMs), decode.snrText, decode.dtText, decode.dfText,
                     decode.text, decode};
}

QStringList keptPeriods(const QStringList &times, int periods)
{
    QStringList seen;
    for (const QString &time : times) {
        const QString label = time.trimmed();
        if (!label.isEmpty() && !seen.contains(label))
            seen << label;
    }
    return seen.mid(std::max(0, int(seen.size()) - periods));
}

LatestPeriod latestPeriod(const QStringList &times, const QList<std::optional<int>> &snrs)
{
    LatestPeriod latest;
    if (times.isEmpty())
        return latest;
    latest.label = times.last().trimmed();
    if (latest.label.isEmpty())
        return latest;
    for (int row = 0; row < times.size(); ++row) {
        if (times.at(row).trimmed() != latest.label)
            continue;
        ++latest.decodes;
        const std::optional<int> shown = snrs.value(row);
        if (!shown)
            continue;
        const int snr = *shown;
        latest.strongestSnr = std::max(snr, latest.strongestSnr.value_or(snr));
        latest.weakestSnr = std::min(snr, latest.weakestSnr.value_or(snr));
    }
    return latest;
}
