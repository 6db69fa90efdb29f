#pragma once

#include "core/decode/decodelines.h"

#include <QString>
#include <QList>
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
// text with single spaces. A line that did not parse shows the texts its
// parse took from its parts; one without a text gives no row.
std::optional<DecodeRow> decodeRow(qint64 slotStartMs, const Ft8Decode &decode);

// The period labels to keep, the newest `periods` of the Time texts in
// order of first appearance (trimmed, empty texts ignored).
QStringList keptPeriods(const QStringList &times, int periods = 3);

// The newest period of a table: the last row's trimmed Time text, its number
// of rows, and the strongest and weakest of their SNRs that are known.
struct LatestPeriod
{
    QString label;
    int decodes = 0;
    std::optional<int> strongestSnr;
    std::optional<int> weakestSnr;
};

// times and snrs hold one entry per row, top to bottom; an SNR is known when
// the row's text reads as a whole number.
LatestPeriod latestPeriod(const QStringList &times, const QList<std::optional<int>> &snrs);
