#include "core/engine/goodreceiverbook.h"

#include "core/base/clock.h"
#include "core/base/settingsstore.h"
#include "core/base/settingswriter.h"
#include "core/store/channelconfig.h"

namespace {

const QString removedKeysSetting = QStringLiteral("receivers/removedKeys");

QStringList removedReceiverKeys()
{
    return readSetting(removedKeysSetting).toStringList();
}

} // namespace

GoodReceiverBook::GoodReceiverBook(const QString &path, SettingsWriter *settings, QObject *parent)
    : QObject(parent), filePath(path), settings(settings)
{
}

bool GoodReceiverBook::valid()
{
    return cache.state(filePath).valid;
}

QVector<GoodReceiverEntry> GoodReceiverBook::entries()
{
    return valid() ? cache.entries() : QVector<GoodReceiverEntry>();
}

QVector<int> GoodReceiverBook::listedIndexes()
{
    return valid() ? cache.listedIndexes() : QVector<int>();
}

GoodReceiverEntry GoodReceiverBook::entry(int index) const
{
    return cache.entry(index);
}

void GoodReceiverBook::record(const ChannelConfig &channel, int decodeCount)
{
    if (decodeCount <= 0)
        return;
    const QString host = channel.host.trimmed();
    if (host.isEmpty() || removedReceiverKeys().contains(receiverKey(host, channel.port), Qt::CaseInsensitive))
        return;

    bool fresh = false;
    const GoodReceiverCache::State &file = cache.state(filePath, &fresh);
    if (file.opened && !file.valid) {
        // Starting afresh would throw away every receiver the user collected.
        // Told once for each version of the file, not for every slice.
        if (fresh)
            Q_EMIT activity(QStringLiteral("GOOD RECEIVER LIST NOT VALID, LEFT UNCHANGED: %1").arg(file.error));
        return;
    }
    // A receiver already listed keeps its first recording: rewriting the file
    // for every slice and table update would only churn the disk.
    if (cache.lists(host, channel.port))
        return;

    const FileSave save =
        cache.append(filePath, goodReceiverRecord(host, channel.port, channel.frequencyMhz, decodeCount, Clock::now(), channel.mode));
    // A full or read-only disk fails at every slice: each kind is told once
    // until a save works again.
    switch (save.stage) {
    case FileSave::Stage::Open:
    case FileSave::Stage::Write:
        if (saveFailure.begins())
            Q_EMIT activity(QStringLiteral("GOOD RECEIVER SAVE FAILED: %1").arg(save.failure()));
        break;
    case FileSave::Stage::Commit:
        if (commitFailure.begins())
            Q_EMIT activity(QStringLiteral("GOOD RECEIVER COMMIT FAILED: %1").arg(save.failure()));
        break;
    case FileSave::Stage::Saved:
        saveFailure.ended();
        commitFailure.ended();
        Q_EMIT activity(QStringLiteral("Good receiver recorded: %1:%2").arg(host, QString::number(channel.port)));
        Q_EMIT changed();
        break;
    }
}

GoodReceiverBook::Removal GoodReceiverBook::remove(const QString &host, int port)
{
    const GoodReceiversRead read = readGoodReceivers(filePath);
    if (!read.opened)
        return Removal::NotOpened;
    if (!read.entries)
        return Removal::NotValid;
    const QJsonArray kept = withoutGoodReceiver(*read.entries, host, port);
    if (kept.size() == read.entries->size())
        return Removal::Absent;
    const FileSave save = write(kept);
    switch (save.stage) {
    case FileSave::Stage::Open:
    case FileSave::Stage::Write:
        return Removal::NotWritten;
    case FileSave::Stage::Commit:
        return Removal::NotCommitted;
    case FileSave::Stage::Saved:
        break;
    }
    const QString key = receiverKey(host, port);
    QStringList removedKeys = removedReceiverKeys();
    if (!removedKeys.contains(key, Qt::CaseInsensitive)) {
        removedKeys << key;
        if (settings)
            settings->store(removedKeysSetting, removedKeys);
    }
    Q_EMIT activity(QStringLiteral("Saved receiver removed: %1:%2").arg(host, QString::number(port)));
    Q_EMIT changed();
    return Removal::Removed;
}

QString GoodReceiverBook::removalText(Removal removal, const QString &host, int port)
{
    switch (removal) {
    case Removal::Removed:
        return QStringLiteral("Removed saved receiver: %1:%2").arg(host, QString::number(port));
    case Removal::Absent:
        return QStringLiteral("That receiver was already absent.");
    case Removal::NotOpened:
        return QStringLiteral("Could not open the saved receiver list.");
    case Removal::NotValid:
        return QStringLiteral("The saved receiver list is not valid.");
    case Removal::NotWritten:
        return QStringLiteral("Could not update the saved receiver list.");
    case Removal::NotCommitted:
        return QStringLiteral("Could not save the updated receiver list.");
    }
    return QString();
}

FileSave GoodReceiverBook::write(const QJsonArray &entries)
{
    const QByteArray content = goodReceiversJson(entries);
    const FileSave save = saveWholeFile(filePath, content);
    if (save.saved())
        cache.wrote(filePath, entries, content);
    return save;
}
