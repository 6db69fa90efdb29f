#pragma once

#include "core/base/mode.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// One receiving session, from its first SND audio on.
struct ReceiverSession
{
    QString host;
    int port = 0;
    double frequencyMhz = 0;
    qint64 startMs = 0;
    qint64 decodes = 0;
    // Written only for FT4, so that FT8 sessions read as they always have.
    Mode mode = Mode::Ft8;
};

// A time as the status log writes it: UTC ISO 8601 with seconds and "Z".
QString utcIsoText(qint64 msSinceEpoch);

// The status log root with the session, ended at endMs, added: the
// receiver's totals updated (matched by host without regard to letter case
// and port) or a new receiver appended, the session appended, every other
// key carried over and "FormatVersion" set to 1.
QJsonObject withCompletedSession(QJsonObject root, const ReceiverSession &session, qint64 endMs);

// The status log root parsed from the file's content, or nothing when the
// content is not a JSON object.
std::optional<QJsonObject> statusLogRoot(const QByteArray &content);

// The history lines of the status log: the receiver totals and the last 20
// sessions, newest first. Without content the file could not be opened.
QStringList statusHistoryLines(const std::optional<QByteArray> &content);
