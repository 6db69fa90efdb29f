#pragma once

#include <QtGlobal>

// Every interval and time-out of the program, in one place. The program runs
// with the defaults; a test shortens the ones it would otherwise wait for and
// puts the defaults back with Timings::current() = Timings(). Read and set on
// the GUI thread only: work on other threads takes a copy of what it needs.
struct Timings
{
    // The receiver link.
    struct Link
    {
        int openTimeoutMs = 5000;     // from opening a socket to its connected signal
        int firstSndTimeoutMs = 6000; // from the connected signal to the first SND frame
        int stallTimeoutMs = 20000;   // between SND frames of a verified stream
        int statusTimeoutMs = 5000;   // for each answer to the status request before the probe
        // Multiplies every wait before an automatic reconnection, which is
        // minutes long for some causes.
        double reconnectWaitScale = 1.0;
        // How often the receiver frames that a flood kept out of the
        // activity log are told as a count.
        int frameLogSummaryMs = 60000;
        // How often a planned reconnection's countdown is shown anew.
        int countdownMs = 1000;
    };

    // How long a jt9 run may take to start, to finish, and to die after a
    // kill. A slot's runs keep the limits of the moment it was queued.
    struct Jt9Limits
    {
        int startMs = 5000;
        int finishMs = 45000;
        int killWaitMs = 5000;
    };

    // The WSJT-X UDP output.
    struct Wsjtx
    {
        int heartbeatMs = 15000;
    };

    // PSK Reporter spotting, at the intervals it asks of every reporter.
    struct PskReporter
    {
        int sendIntervalMs = 300000;
        // Up to this much is added at random to each interval, so that many
        // reporters started together do not all send at the same second.
        int sendJitterMs = 30000;
        qint64 templateRepeatMs = 3600000;
        qint64 spotRepeatMs = 300000;
        // Spots that could not be sent are kept this long, then dropped.
        qint64 keepSpotsMs = 3600000;
    };

    // How often the open monitoring windows show their figures afresh.
    struct Monitors
    {
        int stationRefreshMs = 5000;
        int bridgeStatusRefreshMs = 1000;
        int statusLogRefreshMs = 5000;
    };

    Link link;
    Jt9Limits jt9;
    Wsjtx wsjtx;
    PskReporter pskReporter;
    Monitors monitors;
    // How long the system keyring may take to answer a password read or
    // write; past it the passwords file is used. Some machines never answer.
    int keyringWaitMs = 3000;

    static Timings &current();
};
