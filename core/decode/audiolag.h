#pragma once

#include <QtGlobal>
#include <deque>

// Where the receiver's audio stands against UTC, learnt from the arrival
// times of its frames. A frame cannot arrive before its last sample was
// taken, and network jitter only ever makes it later, so the earliest
// arrival relative to the audio it completes, over the last minute, is the
// best estimate of when the stream's first sample was taken. A minute is
// long enough to catch a quiet moment of the network and short enough to
// follow a receiver clock that wanders against the local one.
class AudioLagTracker
{
public:
    static constexpr qint64 windowMs = 60000;

    // One frame arrived at arrivalMs; streamSeconds is the audio received up
    // to its end, counted at the receiver's true rate.
    void addFrame(qint64 arrivalMs, double streamSeconds);

    bool known() const { return !candidates.empty(); }

    // UTC time in ms at which the stream's first sample was taken (by the
    // local clock, including the smallest network delay). 0 while unknown.
    double originMs() const;

    // How far the audio received up to streamSeconds trails the time nowMs.
    double lagMs(qint64 nowMs, double streamSeconds) const;

    void reset() { candidates.clear(); }

private:
    struct Candidate
    {
        qint64 arrivalMs;
        double originMs;
    };
    // Ascending in originMs and in arrival: a sliding-window minimum.
    std::deque<Candidate> candidates;
};
