#pragma once

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <optional>

// The good receivers file as read: whether it opened, and its entries when
// it is a JSON array (error says why not).
struct GoodReceiversRead
{
    bool opened = false;
    std::optional<QJsonArray> entries;
    QString error;
};

GoodReceiversRead readGoodReceivers(const QString &path);

// What a recording needs to know of the good receivers file: whether it can
// be added to, and which receivers it lists. A recording is asked for with
// every decode slice and every table update, and a long list takes seconds
// to parse on the GUI thread, so the file is parsed again only when it
// changed; only the receivers' keys are kept, not the entries.
class GoodReceiverCache
{
public:
    struct State
    {
        bool opened = false;
        bool valid = false;
        QString error;
    };

    // The file at path as it stands now. fresh, when given, tells whether it
    // was read again for this call.
    const State &state(const QString &path, bool *fresh = nullptr);

    // Whether the file last read lists this receiver (Host without regard
    // to letter case, Port 8073 when missing).
    bool lists(const QString &host, int port) const;

    // The entries were just written to path.
    void wrote(const QString &path, const QJsonArray &entries);

private:
    // What tells one version of the file from the next, a rewrite within
    // the same millisecond included.
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedMs = 0;
        bool operator==(const Stamp &other) const;
    };
    static Stamp stampOf(const QString &path);
    void take(const QString &path, const Stamp &stamp, const GoodReceiversRead &read);

    QString readPath;
    std::optional<Stamp> readStamp;
    State current;
    QSet<QString> keys;
};
