#pragma once

#include <QString>

// Whole seconds as "HH:MM:SS", or "Nd HH:MM:SS" from one day on; negative
// input gives 00:00:00.
QString formatDuration(qint64 seconds);

// Whole seconds from startMs to nowMs; 0 until a full second has passed.
qint64 elapsedSeconds(qint64 startMs, qint64 nowMs);
