#pragma once

#include <QHash>
#include <QString>

// When each decode was last written to a client, so that the same decode
// reported by several slices, or again shortly after, goes out only once.
// An entry is forgotten once it is more than keepMs old.
class SentDecodeTable
{
public:
    static constexpr qint64 keepMs = 90000;

    void prune(qint64 nowMs);
    bool contains(const QString &key) const;
    void remember(const QString &key, qint64 nowMs);
    int size() const;

private:
    QHash<QString, qint64> sentAtMs;
};
