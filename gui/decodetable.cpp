#include "gui/decodecolumns.h"
#include "core/decode/decoderows.h"
#include "gui/mainwindow.h"

#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

void setMessageHeader(QTableWidget *table, int newestPeriodRows)
{
    table->setHorizontalHeaderItem(
        MessageColumn, new QTableWidgetItem(QStringLiteral("Message (%1)").arg(newestPeriodRows)));
}

int tableWidth(const QTableWidget *table)
{
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width() + 10;
    for (int column = 0; column < table->columnCount(); ++column)
        width += table->columnWidth(column);
    return width;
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
    connect(clear, &QPushButton::clicked, this, [this] { clearDecodeTable(); });
}

void MainWindow::showDecodeBatch(qint64 slotStartMs, const QList<Ft8Decode> &decodes)
{
    if (!decodeTable) {
        recordGoodReceiver(0);
        refreshStationDisplay();
        updateStatusLine();
        return;
    }
    decodeTable->setUpdatesEnabled(false);
    decodeTable->setSortingEnabled(false);
    decodeTable->setColumnCount(DecodeColumnCount);
    decodeTable->setHorizontalHeaderLabels(decodeHeaderLabels());

    const int addedRows = decodeHistory.addSlot(slotStartMs, decodes);
    showHistoryRows();

    const int newestPeriodRows = decodeHistory.latest().decodes;
    setMessageHeader(decodeTable, newestPeriodRows);
    // Only what this batch added counts: a batch that adds no row must not
    // count the newest period's rows a second time.
    addSessionDecodes(qMin(addedRows, newestPeriodRows));

    // The window follows the table's width, narrowing it again after the user widened it.
    decodeTable->resizeColumnsToContents();
    decodeTable->resizeRowsToContents();
    const int width = qMax(tableWidth(decodeTable), menuBar()->sizeHint().width() + 20);
    setMinimumWidth(width);
    resize(width, height());

    decodeTable->setVisible(true);
    decodeTable->setUpdatesEnabled(true);
    decodeTable->viewport()->update();

    if (const int rows = decodeTable->rowCount()) {
        decodeTable->scrollToBottom();
        // A highlighted newest row stays unselected so its colour shows.
        if (messageHasHighlightedCall(decodeHistory.rows().last().message))
            decodeTable->clearSelection();
        else
            decodeTable->selectRow(rows - 1);
    }

    recordGoodReceiver(decodeHistory.rows().size());
    refreshStationDisplay();
    updateStatusLine();
}

void MainWindow::showHistoryRows()
{
    const QList<DecodeRow> &rows = decodeHistory.rows();
    decodeTable->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList texts = rows.at(row).cells();
        for (int column = 0; column < DecodeColumnCount; ++column)
            decodeTable->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        highlightRow(row);
    }
}

void MainWindow::clearDecodeTable()
{
    decodeHistory.clear();
    if (!decodeTable)
        return;
    decodeTable->setUpdatesEnabled(false);
    decodeTable->setRowCount(0);
    setMessageHeader(decodeTable, 0);
    decodeTable->clearSelection();
    decodeTable->setUpdatesEnabled(true);
    decodeTable->viewport()->update();
    sendWsjtxClear();
}
