#include "gui/mainwindow.h"

#include "core/decode/decodehistory.h"
#include "core/engine/engine.h"
#include "gui/decodecolumns.h"
#include "gui/highlightrules.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// With more than one channel the table tells the bands apart in a column
// after the message; with one it looks as it always has.
constexpr int BandColumn = DecodeColumnCount;

void setMessageHeader(QTableWidget *table, int newestPeriodRows)
{
    table->setHorizontalHeaderItem(MessageColumn,
                                   new QTableWidgetItem(QStringLiteral("Message (%1)").arg(newestPeriodRows)));
}

int tableWidth(const QTableWidget *table)
{
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() + 10;
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    return width;
}

// The newest period's rows over every shown channel.
int newestPeriodRows(const QList<BandRow> &rows)
{
    if (rows.isEmpty())
        return 0;
    const qint64 newest = rows.last().row.slotStartMs;
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [newest](const BandRow &row) { return row.row.slotStartMs == newest; }));
}

} // namespace

void MainWindow::buildDecodeTable()
{
    decodeTable = new QTableWidget(this);
    decodeTable->setColumnCount(DecodeColumnCount);
    decodeTable->setHorizontalHeaderLabels(decodeHeaderLabels(QStringLiteral("Message (0)")));
    decodeTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    decodeTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    decodeTable->setSelectionMode(QAbstractItemView::SingleSelection);
    decodeTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    decodeTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    decodeTable->verticalHeader()->hide();
    decodeTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setCentralWidget(decodeTable);
}

void MainWindow::buildClearButton()
{
    auto *clear = new QPushButton(QStringLiteral("Clear"), menuBar());
    clear->setToolTip(QStringLiteral("Clear the displayed decode list"));
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setMinimumWidth(52);
    clear->setFixedHeight(qMax(20, menuBar()->sizeHint().height() - 2));
    menuBar()->setCornerWidget(clear, Qt::TopRightCorner);
    connect(clear, &QPushButton::clicked, this, [this] { runEngine.clearDecodes(); });
}

void MainWindow::showBands(const QStringList &bands)
{
    shownBandList = bands;
    showDecodeRows();
}

void MainWindow::showDecodeRows()
{
    const QList<ReceiverChannel *> channels = runEngine.channels();
    QList<BandRows> bands;
    for (const ReceiverChannel *channel : channels)
        bands.append({channel->label(), channel->history().rows()});
    rows = mergeBandRows(bands, shownBandList);
    // An FT4 channel's rows say so even when it is the only channel.
    const bool bandColumn = channels.size() > 1 || std::any_of(channels.cbegin(), channels.cend(), [](const ReceiverChannel *channel) {
                                return channel->config().mode != Mode::Ft8;
                            });

    decodeTable->setUpdatesEnabled(false);
    decodeTable->setSortingEnabled(false);
    decodeTable->setColumnCount(DecodeColumnCount + (bandColumn ? 1 : 0));
    QStringList headers = decodeHeaderLabels();
    if (bandColumn)
        headers << QStringLiteral("Band");
    decodeTable->setHorizontalHeaderLabels(headers);
    decodeTable->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList texts = rows.at(row).row.cells();
        for (int column = 0; column < DecodeColumnCount; ++column)
            decodeTable->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        if (bandColumn)
            decodeTable->setItem(row, BandColumn, new QTableWidgetItem(rows.at(row).band));
        highlightRow(row);
    }
    setMessageHeader(decodeTable, newestPeriodRows(rows));

    // The window follows the table's width, narrowing it again after the user widened it.
    decodeTable->resizeColumnsToContents();
    decodeTable->resizeRowsToContents();
    const int width = qMax(tableWidth(decodeTable), menuBar()->sizeHint().width() + 20);
    setMinimumWidth(width);
    resize(width, height());

    decodeTable->setVisible(true);
    decodeTable->setUpdatesEnabled(true);
    decodeTable->viewport()->update();

    if (const int shown = decodeTable->rowCount()) {
        decodeTable->scrollToBottom();
        // A highlighted newest row stays unselected so its colour shows.
        if (messageHasHighlightedCall(rows.last().row.message))
            decodeTable->clearSelection();
        else
            decodeTable->selectRow(shown - 1);
    } else {
        decodeTable->clearSelection();
    }
    updateStatusLine();
}

void MainWindow::highlightRow(int row)
{
    if (row < 0 || row >= decodeTable->rowCount())
        return;
    const bool highlighted = messageHasHighlightedCall(rows.value(row).row.message);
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
    decodeTable->setUpdatesEnabled(false);
    for (int row = 0; row < decodeTable->rowCount(); ++row)
        highlightRow(row);
    const int current = decodeTable->currentRow();
    if (current >= 0 && messageHasHighlightedCall(rows.value(current).row.message))
        decodeTable->clearSelection();
    decodeTable->setUpdatesEnabled(true);
    decodeTable->viewport()->update();
}
