#pragma once

#include <utility>

// A failure that comes back at every attempt (a read-only file, a full disk)
// is told once, when it begins; a success ends it, so that the next failure
// is told again.
class RepeatedFailure
{
public:
    // True for the first failure since the last success.
    bool begins() { return !std::exchange(failing, true); }
    void ended() { failing = false; }
    bool ongoing() const { return failing; }

private:
    bool failing = false;
};
