#pragma once

#include <QObject>
#include <QStringList>

// The run's activity lines as an Activity window shows them: the newest few
// thousand, each with its UTC time, as the decodes have theirs.
class ActivityLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int keptLines = 5000;

    using QObject::QObject;

    void add(qint64 nowMs, const QString &text);
    const QStringList &lines() const { return kept; }

Q_SIGNALS:
    void lineAdded(const QString &line);

private:
    QStringList kept;
};
