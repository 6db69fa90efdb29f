#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop, so that a
// service stop, a Ctrl+C or a closed terminal ends the program through its
// normal teardown instead of killing it mid-session. The handler only writes
// the signal's number into a socket pair; the loop reads it. One instance at
// a time; the signals get their default action back when it goes.
class TerminationSignals
{
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    void readSignal();

    std::function<void(int)> onSignal;
    std::unique_ptr<QSocketNotifier> notifier;
};
