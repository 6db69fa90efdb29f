#include "gui/highlightrules.h"
#include "gui/mainwindow.h"
#include "core/base/settingsstore.h"

#include <QBrush>
#include <QInputDialog>
#include <QMessageBox>
#include <QTableWidget>

namespace {

const QString highlightSetting = QStringLiteral("highlight/calls");

} // namespace

void MainWindow::loadHighlightCalls()
{
    highlightCalls = loadedHighlightCalls(readSetting(highlightSetting).toStringList());
}

void MainWindow::saveHighlightCalls()
{
    storeSetting(highlightSetting, highlightCalls);
}

void MainWindow::editHighlightCalls()
{
    QString text = highlightCalls.join(QLatin1Char('\n'));
    for (;;) {
        bool accepted = false;
        text = QInputDialog::getMultiLineText(
            this, QStringLiteral("Highlight Calls"),
            QStringLiteral("Enter up to 10 complete callsigns, one per line.\n"
                           "Matching decode rows will be highlighted yellow."),
            text, &accepted);
        if (!accepted)
            return;
        const HighlightEntry entry = parseHighlightEntry(text);
        if (!entry.badEntry.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Invalid Callsign"),
                                 QStringLiteral("\"%1\" is not a valid callsign entry. Use only "
                                                "letters, numbers, and /, with no spaces.")
                                     .arg(entry.badEntry));
            continue;
        }
        if (entry.calls.size() > maxHighlightCalls) {
            QMessageBox::warning(this, QStringLiteral("Too Many Callsigns"),
                                 QStringLiteral("Enter no more than 10 callsigns."));
            continue;
        }
        highlightCalls = entry.calls;
        saveHighlightCalls();
        rehighlightAllRows();
        rehighlightBandActivity();
        return;
    }
}

bool MainWindow::messageHasHighlightedCall(const QString &text) const
{
    return messageHasCall(text, highlightCalls);
}

void MainWindow::highlightRow(int row)
{
    if (!decodeTable || row < 0 || row >= decodeTable->rowCount())
        return;
    const bool highlighted = messageHasHighlightedCall(decodeHistory.rows().value(row).message);
    for (int column = 0; column < decodeTable->columnCount(); ++column) {
        QTableWidgetItem *item = decodeTable->item(row, column);
        if (!item)
            continue;
        if (highlighted) {
            item->setBackground(QBrush(highlightBackgroundColour()));
            item->setForeground(QBrush(highlightTextColour()));
        } else {
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
}

void MainWindow::rehighlightAllRows()
{
    if (!decodeTable)
        return;
    decodeTable->setUpdatesEnabled(false);
    for (int row = 0; row < decodeTable->rowCount(); ++row)
        highlightRow(row);
    const int current = decodeTable->currentRow();
    if (current >= 0 && messageHasHighlightedCall(decodeHistory.rows().value(current).message))
        decodeTable->clearSelection();
    decodeTable->setUpdatesEnabled(true);
    decodeTable->viewport()->update();
}
