#pragma once

#include "core/store/sessionrecord.h"

#include <QString>
#include <QStringList>
#include <optional>

// The status log window's text: the data file, the current connection (the
// running session with its audio timing, or "Disconnected") at nowMs, what
// the receiver said of itself and why it refused (receiverLines), and the
// history text.
QString statusLogWindowText(const QString &dataFile, const std::optional<ReceiverSession> &current,
                            const QString &audioTiming, qint64 nowMs, const QStringList &receiverLines,
                            const QString &historyText);
