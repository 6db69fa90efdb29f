#include "core/base/clock.h"
#include "gui/decodecolumns.h"
#include "gui/mainwindow.h"
#include "gui/monitorwindow.h"
#include "gui/stationsummary.h"
#include "core/base/timings.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/decode/capture.h"
#include "core/base/duration.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int maxVisibleStationRows = 10;

// A copy of the decode table's texts; highlight colours stay in the main window.
void mirrorDecodeTable(QTableWidget *copy, const QList<DecodeRow> &decodes)
{
    copy->setRowCount(decodes.size());
    for (int row = 0; row < decodes.size(); ++row) {
        const QStringList texts = decodes.at(row).cells();
        for (int column = 0; column < DecodeColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            copy->setItem(row, column, item);
        }
    }
}

// As high as its first ten rows and exactly as wide as its columns, so the
// display stays compact; more rows scroll.
void sizeStationTable(QTableWidget *table)
{
    table->resizeColumnsToContents();
    table->setColumnWidth(MessageColumn, qBound(220, table->columnWidth(MessageColumn), 420));
    table->resizeRowsToContents();

    const int rows = table->rowCount();
    const int visibleRows = rows > 0 ? qMin(rows, maxVisibleStationRows) : 1;
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth() + 2;
    if (rows > 0) {
        for (int row = 0; row < visibleRows; ++row)
            height += table->rowHeight(row);
    } else {
        height += table->verticalHeader()->defaultSectionSize();
    }
    table->setMinimumHeight(height);
    table->setMaximumHeight(QWIDGETSIZE_MAX);

    int width = 2 * table->frameWidth() + 2;
    for (int column = 0; column < DecodeColumnCount; ++column)
        width += table->columnWidth(column);
    if (rows > visibleRows)
        width += table->verticalScrollBar()->sizeHint().width();
    table->setFixedWidth(width);

    table->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace

void MainWindow::showStationDisplay()
{
    if (stationDialog) {
        refreshStationDisplay();
        bringToFront(stationDialog);
        return;
    }
    stationDialog = newMonitorWindow(this, QStringLiteral("TORV Farlisten Station Display"));
    stationDialog->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(stationDialog);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    stationSummaryLabel = new QLabel(stationDialog);
    stationSummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(stationSummaryLabel);

    stationTable = new QTableWidget(0, DecodeColumnCount, stationDialog);
    stationTable->setHorizontalHeaderLabels(decodeHeaderLabels());
    stationTable->verticalHeader()->hide();
    stationTable->horizontalHeader()->setStretchLastSection(false);
    stationTable->setWordWrap(false);
    stationTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stationTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    stationTable->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(stationTable);

    addCloseButton(stationDialog, layout);
    stationTimer = newRefreshTimer(stationDialog, Timings::current().monitors.stationRefreshMs,
                                   [this] { refreshStationDisplay(); });

    connect(stationDialog, &QObject::destroyed, this, [this] {
        stationDialog = nullptr;
        stationSummaryLabel = nullptr;
        stationTable = nullptr;
        stationTimer = nullptr;
        stationSized = false;
    });

    refreshStationDisplay();
    stationTimer->start();
    stationDialog->show();
}

void MainWindow::refreshStationDisplay()
{
    if (!stationDialog || !stationSummaryLabel || !stationTable)
        return;
    StationState state;
    state.sessionActive = sessionActive;
    state.sessionHost = sessionHost;
    state.sessionPort = sessionPort;
    state.sessionFrequencyMhz = sessionFrequencyMhz;
    state.audioTiming = audioTimingText(capture->slotTiming.rate(), capture->slotTiming.delay);
    state.connectedSeconds = elapsedSeconds(sessionStartMs, Clock::nowMs());
    state.sessionDecodes = sessionDecodes;
    state.bridgeListening = bridgeListening();
    state.bridgeClients = bridgeClients.size();
    state.receiverName = receiverStatus.name;
    state.receiverGrid = receiverStatus.grid;
    state.latest = decodeHistory.latest();
    state.pskReporterOn = pskReporter->isRunning();
    state.pskSpotsSent = pskReporter->spotsSent();
    state.pskLastSentMs = pskReporter->lastSentMs();
    stationSummaryLabel->setText(stationSummaryText(state));

    stationTable->setUpdatesEnabled(false);
    mirrorDecodeTable(stationTable, decodeHistory.rows());
    sizeStationTable(stationTable);
    stationTable->setUpdatesEnabled(true);
    if (stationTable->rowCount() > 0)
        stationTable->scrollToBottom();

    stationDialog->setFixedWidth(qMax(stationSummaryLabel->sizeHint().width(), stationTable->width()) + 16);
    if (!stationSized) {
        stationDialog->adjustSize();
        stationSized = true;
    }
}
