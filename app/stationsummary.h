#pragma once

#include "app/decoderows.h"

#include <QString>

// What the station display summarises, taken from the window.
struct StationState
{
    bool sessionActive = false;
    QString sessionHost;
    int sessionPort = 0;
    double sessionFrequencyMhz = 0;
    qint64 connectedSeconds = 0;
    qint64 sessionDecodes = 0;
    bool bridgeListening = false;
    int bridgeClients = 0;
    LatestPeriod latest;
};

// The display's eight summary lines, joined with line feeds.
QString stationSummaryText(const StationState &state);
