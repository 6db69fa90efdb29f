#pragma once

#include "core/decode/decoderows.h"

#include <QString>

// What the station display summarises, taken from the window.
struct StationState
{
    bool sessionActive = false;
    QString sessionHost;
    int sessionPort = 0;
    double sessionFrequencyMhz = 0;
    // The receiver's true audio rate and the delay correction in force.
    QString audioTiming;
    qint64 connectedSeconds = 0;
    qint64 sessionDecodes = 0;
    bool bridgeListening = false;
    int bridgeClients = 0;
    LatestPeriod latest;
    // What the receiver's status page said of it; empty when it said nothing.
    QString receiverName;
    QString receiverGrid;
    // PSK Reporter spotting: whether it runs, the spots it has sent and
    // when the last went (ms since the epoch, 0 before any).
    bool pskReporterOn = false;
    int pskSpotsSent = 0;
    qint64 pskLastSentMs = 0;
};

// The display's ten summary lines, joined with line feeds; the receiver's
// name and grid follow its first line when they are known.
QString stationSummaryText(const StationState &state);
