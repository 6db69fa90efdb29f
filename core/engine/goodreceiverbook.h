#pragma once

#include "core/base/repeatedfailure.h"
#include "core/store/goodreceivercache.h"
#include "core/store/goodreceiverfile.h"

#include <QObject>

class SettingsWriter;
struct ChannelConfig;

// The good receivers list of a run: receivers that gave decodes are added
// to it, the receiver dialog lists and removes them, and fail-over walks
// it. The file is read only when it changed, by every reader alike.
class GoodReceiverBook : public QObject
{
    Q_OBJECT

public:
    GoodReceiverBook(const QString &path, SettingsWriter *settings, QObject *parent = nullptr);

    QString path() const { return filePath; }
    // Whether the file, as it stands now, is a list that can be added to.
    bool valid();
    QVector<GoodReceiverEntry> entries();
    // The list one entry at a time, as a view asks for the rows it shows:
    // a list of a million receivers is never copied whole. The indexes are
    // those of the entries that name a host.
    QVector<int> listedIndexes();
    GoodReceiverEntry entry(int index) const;

    // The channel's receiver, once it has given decodes, unless the list
    // has it already or the user removed it.
    void record(const ChannelConfig &channel, int decodeCount);

    enum class Removal { Removed, Absent, NotOpened, NotValid, NotWritten, NotCommitted };
    Removal remove(const QString &host, int port);
    // What the receiver dialog says of a removal.
    static QString removalText(Removal removal, const QString &host, int port);

Q_SIGNALS:
    void activity(const QString &text);
    void changed();

private:
    FileSave write(const QJsonArray &entries);

    QString filePath;
    SettingsWriter *settings;
    GoodReceiverCache cache;
    RepeatedFailure saveFailure;
    RepeatedFailure commitFailure;
};
