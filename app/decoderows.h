#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The shown fields of one decode line. The line's own time and its "~"
// marker are not shown: the row takes the batch label as its time.
struct DecodeRow
{
    QString snr;
    QString dt;
    QString df;
    QString message;
};

// The row for a decode line "time snr dt df ~ message...", its message with
// single spaces; empty for a line of fewer than six parts. The numbers are
// taken as they are.
std::optional<DecodeRow> decodeRowFromLine(const QString &line);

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
