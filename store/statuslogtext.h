#pragma once

#include "store/sessionrecord.h"

#include <QString>
#include <optional>

// The status log window's text: the data file, the current connection (the
// running session, or "Disconnected") at nowMs, and the history text.
QString statusLogWindowText(const QString &dataFile, const std::optional<ReceiverSession> &current,
                            qint64 nowMs, const QString &historyText);
