#pragma once

#include "decode/decodelines.h"

#include <QString>
#include <QStringList>
#include <optional>

// One row of the decode table. The line's own time and its "~" marker are
// not shown: the row takes its slot's label as its time.
struct DecodeRow
{
    qint64 slotStartMs = 0;
    QString time;
    QString snr;
    QString dt;
    QString df;
    // With jt9's marks, as it printed them.
    QString message;
    Ft8Decode decode;

    // The texts of the five columns, left to right.
    QStringList cells() const;
};

// The row for a record of the slot: its numbers as jt9 printed them and its
// text with single spaces. A line that did not parse still shows when it
// has six parts or more ("time snr dt df ~ message...", the numbers taken
// as they are); a shorter one gives no row.
std::optional<DecodeRow> decodeRow(qint64 slotStartMs, const Ft8Decode &decode);

// The period labels to keep, the newest `periods` of the Time texts in
// order of first appearance (trimmed, empty texts ignored).
QStringList keptPeriods(const QStringList &times, int periods = 3);

// The newest period of a table: the last row's trimmed Time text, its number
// of rows, and the strongest and weakest of their SNRs that are integers.
struct LatestPeriod
{
    QString label;
    int decodes = 0;
    std::optional<int> strongestSnr;
    std::optional<int> weakestSnr;
};

// times and snrs hold one text per row, top to bottom.
LatestPeriod latestPeriod(const QStringList &times, const QStringList &snrs);
