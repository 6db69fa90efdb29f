#pragma once

#include "core/decode/decoderows.h"

#include <QList>

// The decodes of the newest three FT8 periods, row by row in the order the
// table shows them. The table, the station display and the WSJT-X Replay
// all read it, so what one shows the others send.
class DecodeHistory
{
public:
    static constexpr int keptPeriodCount = 3;

    // Adds the rows of one slot's records, then drops the periods older
    // than the newest three. Returns the number of rows added.
    int addSlot(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    void clear();

    const QList<DecodeRow> &rows() const;
    // The newest period: the last row's, with its row count and SNRs.
    LatestPeriod latest() const;

private:
    QStringList times() const;

    QList<DecodeRow> rowList;
};
