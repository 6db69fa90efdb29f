#pragma once

#include "core/store/goodreceiverfile.h"
#include "core/base/jsonarrayreader.h"
#include "core/base/savefile.h"

#include <QJsonArray>
#include <QString>
#include <QVector>
#include <optional>

// The good receivers file as read: whether it opened, and its entries when
// it is a JSON array (error says why not), with where one more goes.
struct GoodReceiversRead
{
    bool opened = false;
    std::optional<QJsonArray> entries;
    QString error;
    std::optional<ArrayEnd> end;
};

GoodReceiversRead readGoodReceivers(const QString &path);

// What the program needs of the good receivers file: whether it can be added
// to, which receivers it lists, and their entries for the receiver dialog
// and the fail-over. A recording is asked for with every decode slice and
// every table update, and a long list takes seconds to parse on the GUI
// thread, so the file is parsed again only when it changed, and a new
// receiver goes in at the end of the text without the list being read
// again. The file is parsed a piece at a time and its entries are kept in a
// few large blocks: a million of them as JSON objects would take ten times
// the room, scattered in small pieces that the allocator cannot give back.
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

    // The object elements of the file last read, in their order.
    int size() const { return int(rows.size()); }
    GoodReceiverEntry entry(int index) const;
    QVector<GoodReceiverEntry> entries() const;
    // The indexes of the entries whose host is not blank, in their order:
    // the receivers a list offers, found without copying a host.
    QVector<int> listedIndexes() const;

    // Puts record at the end of the file at path as state() last found it,
    // missing or valid: a missing file is made, the text of a valid one is
    // copied with the record in front of its closing bracket.
    FileSave append(const QString &path, const QJsonObject &record);

    // The entries were just written to path as content.
    void wrote(const QString &path, const QJsonArray &entries, const QByteArray &content);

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
    // One entry, its host a piece of hosts.
    struct Row
    {
        int hostStart = 0;
        int hostLength = 0;
        int port = 8073;
        int lastDecodeCount = 0;
        double frequencyMhz = 0;
    };

    static Stamp stampOf(const QString &path);
    void read(const QString &path, const Stamp &stamp);
    void take(const QString &path, const Stamp &stamp, const GoodReceiversRead &read);
    void startOver(const QString &path, const Stamp &stamp, const State &state);
    void addAll(const QJsonArray &elements);
    void add(const GoodReceiverEntry &entry);
    // Once every entry is in: the blocks at their size, the keys in order.
    void finishIndex();
    QString hostOf(const Row &row) const;
    FileSave spliceInto(const QString &path, const QJsonObject &record);

    QString readPath;
    std::optional<Stamp> readStamp;
    State current;
    std::optional<ArrayEnd> end;
    QString hosts;
    QVector<Row> rows;
    // The hash of each row's key in the upper half, the row in the lower,
    // in order: a receiver is found among a million in a few steps.
    QVector<quint64> byKey;
};
