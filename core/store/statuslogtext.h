#pragma once

#include "core/store/sessionrecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The status log window's text: the data file, the current connection (the
// running session with its audio timing, or "Disconnected") at nowMs, what
// the receiver said of itself and why it refused (receiverLines), and the
// history text.
// One channel's part of the status log window: its label (empty with one
// channel), its running session, its audio timing and receiver lines.
struct ConnectionSection
{
    QString label;
    std::optional<ReceiverSession> current;
    QString audioTiming;
    QStringList receiverLines;
};

// The same with a part for every channel, the history once at the end.
QString statusLogWindowText(const QString &dataFile, const QList<ConnectionSection> &connections, qint64 nowMs,
                            const QString &historyText);

QString statusLogWindowText(const QString &dataFile, const std::optional<ReceiverSession> &current,
                            const QString &audioTiming, qint64 nowMs, const QStringList &receiverLines,
                            const QString &historyText);
