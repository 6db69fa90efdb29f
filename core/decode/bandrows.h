#pragma once

#include "core/decode/decoderows.h"

#include <QList>
#include <QStringList>

// One channel's rows under its band label.
struct BandRows
{
    QString band;
    QList<DecodeRow> rows;
};

// A row of the table that shows every channel.
struct BandRow
{
    QString band;
    DecodeRow row;
};

// The rows of the shown bands merged in slot order; within a slot the
// channels keep their order and each channel its own rows' order. An empty
// shown list shows every band.
QList<BandRow> mergeBandRows(const QList<BandRows> &channels, const QStringList &shownBands = {});
