#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/store/goodreceiverfile.h"
#include "core/base/savefile.h"
#include "core/base/settingsstore.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString removedKeysSetting = QStringLiteral("receivers/removedKeys");


QStringList removedReceiverKeys()
{
    return readSetting(removedKeysSetting).toStringList();
}

} // namespace

FileSave MainWindow::writeGoodReceivers(const QJsonArray &entries)
{
    const QByteArray content = goodReceiversJson(entries);
    const FileSave save = saveWholeFile(goodReceiversPath(), content);
    if (save.saved())
        goodReceivers.wrote(goodReceiversPath(), entries, content);
    return save;
}

void MainWindow::recordGoodReceiver(int decodeCount)
{
    if (decodeCount <= 0)
        return;
    const QString host = kiwiHost.trimmed();
    if (host.isEmpty() || removedReceiverKeys().contains(receiverKey(host, kiwiPort), Qt::CaseInsensitive))
        return;

    bool fresh = false;
    const GoodReceiverCache::State &file = goodReceivers.state(goodReceiversPath(), &fresh);
    if (file.opened && !file.valid) {
        // Starting afresh would throw away every receiver the user collected.
        // Told once for each version of the file, not for every slice.
        if (fresh)
            logActivity(QStringLiteral("GOOD RECEIVER LIST NOT VALID, LEFT UNCHANGED: %1").arg(file.error));
        return;
    }
    // A receiver already listed keeps its first recording: rewriting the file
    // for every slice and table update would only churn the disk.
    if (goodReceivers.lists(host, kiwiPort))
        return;

    const FileSave save = goodReceivers.append(
        goodReceiversPath(), goodReceiverRecord(host, kiwiPort, frequencyMhz, decodeCount, Clock::now()));
    switch (save.stage) {
    case FileSave::Stage::Open:
    case FileSave::Stage::Write:
        logActivity(QStringLiteral("GOOD RECEIVER SAVE FAILED: %1").arg(save.failure()));
        break;
    case FileSave::Stage::Commit:
        logActivity(QStringLiteral("GOOD RECEIVER COMMIT FAILED: %1").arg(save.failure()));
        break;
    case FileSave::Stage::Saved:
        logActivity(QStringLiteral("Good receiver recorded: %1:%2").arg(host, QString::number(kiwiPort)));
        break;
    }
}

void MainWindow::fillGoodReceiverList(QComboBox *list)
{
    list->clear();
    list->addItem(QStringLiteral("Select a saved good receiver"));
    if (!goodReceivers.state(goodReceiversPath()).valid)
        return;
    for (int i = 0; i < goodReceivers.size(); ++i) {
        const GoodReceiverEntry entry = goodReceivers.entry(i);
        if (!entry.host.trimmed().isEmpty())
            list->addItem(entry.itemText(), entry.itemData());
    }
}

void MainWindow::removeSelectedGoodReceiver(QComboBox *list, QPushButton *removeButton)
{
    if (list->currentIndex() <= 0)
        return;
    const auto show = [this](const QString &text) {
        if (receiverStatusLabel)
            receiverStatusLabel->setText(text);
    };
    const QVariantMap selected = list->currentData().toMap();
    const QString host = selected.value(QStringLiteral("Host")).toString().trimmed();
    const int port = selected.value(QStringLiteral("Port")).toInt();

    const GoodReceiversRead read = readGoodReceivers(goodReceiversPath());
    if (!read.opened) {
        show(QStringLiteral("Could not open the saved receiver list."));
        return;
    }
    if (!read.entries) {
        show(QStringLiteral("The saved receiver list is not valid."));
        return;
    }
    const QJsonArray kept = withoutGoodReceiver(*read.entries, host, port);
    if (kept.size() == read.entries->size()) {
        fillGoodReceiverList(list);
        show(QStringLiteral("That receiver was already absent."));
        return;
    }
    const FileSave save = writeGoodReceivers(kept);
    switch (save.stage) {
    case FileSave::Stage::Open:
    case FileSave::Stage::Write:
        show(QStringLiteral("Could not update the saved receiver list."));
        return;
    case FileSave::Stage::Commit:
        show(QStringLiteral("Could not save the updated receiver list."));
        return;
    case FileSave::Stage::Saved:
        break;
    }

    const QString key = receiverKey(host, port);
    QStringList removedKeys = removedReceiverKeys();
    if (!removedKeys.contains(key, Qt::CaseInsensitive)) {
        removedKeys << key;
        storeSetting(removedKeysSetting, removedKeys);
    }
    fillGoodReceiverList(list);
    list->setCurrentIndex(0);
    removeButton->setEnabled(false);
    show(QStringLiteral("Removed saved receiver: %1:%2").arg(host, QString::number(port)));
    logActivity(QStringLiteral("Saved receiver removed: %1:%2").arg(host, QString::number(port)));
}
