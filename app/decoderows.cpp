#include "app/decoderows.h"

#include "decode/slot.h"

#include <algorithm>

QStringList DecodeRow::cells() const
{
    return {time, snr, dt, df, message};
}

std::optional<DecodeRow> decodeRow(qint64 slotStartMs, const Ft8Decode &decode)
{
    DecodeRow row{slotStartMs, slotLabel(slotStartMs), {}, {}, {}, {}, decode};
    if (decode.valid) {
        row.snr = decode.snrText;
        row.dt = decode.dtText;
        row.df = decode.dfText;
        row.message = decode.text;
        return row;
    }
    const QStringList parts = decode.line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 6)
        return std::nullopt;
    row.snr = parts.at(1);
    row.dt = parts.at(2);
    row.df = parts.at(3);
    row.message = parts.mid(5).join(QLatin1Char(' '));
    return row;
}

QStringList keptPeriods(const QStringList &times, int periods)
{
    QStringList seen;
    for (const QString &time : times) {
        const QString label = time.trimmed();
        if (!label.isEmpty() && !seen.contains(label))
            seen << label;
    }
    // Labels stand in order of first appearance, not sorted. Of four with three periods to keep,
    // mid(1) drops the first; with three or fewer it starts at 0 and keeps them all.
    return seen.mid(std::max(0, int(seen.size()) - periods));
}

LatestPeriod latestPeriod(const QStringList &times, const QStringList &snrs)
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
        bool isNumber = false;
        const int snr = snrs.value(row).trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;
        latest.strongestSnr = std::max(snr, latest.strongestSnr.value_or(snr));
        latest.weakestSnr = std::min(snr, latest.weakestSnr.value_or(snr));
    }
    return latest;
}
