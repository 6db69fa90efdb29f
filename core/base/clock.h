#pragma once

#include <QDateTime>
#include <functional>

// The one source of the current time. Rules that depend on time (slot
// alignment, pruning, durations) read it here, so tests can set the time
// instead of waiting for it. Read and set on the GUI thread only.
namespace Clock {

// Milliseconds since the epoch.
qint64 nowMs();

// nowMs() as a local date and time.
QDateTime now();

// Replaces the time source; an empty function restores the system clock.
void setSource(std::function<qint64()> source);

} // namespace Clock
