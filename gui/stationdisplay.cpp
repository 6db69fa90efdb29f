#include "core/base/clock.h"
#include "gui/decodecolumns.h"
#include "gui/stationdisplay.h"

#include "core/engine/engine.h"
#include "core/outputs/bridgeserver.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/decode/decodehistory.h"
#include "gui/monitorwindow.h"
#include "gui/stationsummary.h"
#include "core/base/timings.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/decode/slottiming.h"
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

StationDisplay::StationDisplay(Engine &engine, QWidget *parent) : QDialog(parent), engine(engine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TORV Farlisten Station Display"));
    setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    summary = new QLabel(this);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);

    table = new QTableWidget(0, DecodeColumnCount, this);
    table->setHorizontalHeaderLabels(decodeHeaderLabels());
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(false);
    table->setWordWrap(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(table);

    addCloseButton(this, layout);
    QTimer *timer = newRefreshTimer(this, Timings::current().monitors.stationRefreshMs, [this] { refresh(); });
    for (ReceiverChannel *channel : engine.channels())
        connect(channel, &ReceiverChannel::historyChanged, this, &StationDisplay::refresh, Qt::QueuedConnection);
    // The receiver's facts and a link that changes show at once.
    connect(&engine, &Engine::statusLineChanged, this, &StationDisplay::refresh, Qt::QueuedConnection);
    refresh();
    timer->start();
}

// The summary of the channel whose session is up (the first such), over
// the rows of every channel.
void StationDisplay::refresh()
{
    const QList<ReceiverChannel *> channels = engine.channels();
    if (channels.isEmpty())
        return;
    const ReceiverChannel *shown = channels.first();
    for (const ReceiverChannel *channel : channels) {
        if (channel->session()) {
            shown = channel;
            break;
        }
    }
    QList<DecodeRow> rows;
    for (const ReceiverChannel *channel : channels)
        rows += channel->history().rows();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DecodeRow &a, const DecodeRow &b) { return a.slotStartMs < b.slotStartMs; });

    StationState state;
    if (const std::optional<ReceiverSession> session = shown->session()) {
        state.sessionActive = true;
        state.sessionHost = session->host;
        state.sessionPort = session->port;
        state.sessionFrequencyMhz = session->frequencyMhz;
        state.connectedSeconds = elapsedSeconds(session->startMs, Clock::nowMs());
    }
    state.audioTiming = audioTimingText(shown->slotTiming().rate(), shown->slotTiming().delay);
    state.sessionDecodes = engine.sessionDecodes();
    state.bridgeListening = engine.bridge()->isListening();
    state.bridgeClients = engine.bridgeClientCount();
    state.receiverName = shown->receiverStatus().name;
    state.receiverGrid = shown->receiverStatus().grid;
    state.latest = shown->history().latest();
    state.pskReporterOn = engine.pskReporter()->isRunning();
    state.pskSpotsSent = engine.pskReporter()->spotsSent();
    state.pskLastSentMs = engine.pskReporter()->lastSentMs();
    summary->setText(stationSummaryText(state));

    table->setUpdatesEnabled(false);
    mirrorDecodeTable(table, rows);
    sizeStationTable(table);
    table->setUpdatesEnabled(true);
    if (table->rowCount() > 0)
        table->scrollToBottom();

    setFixedWidth(qMax(summary->sizeHint().width(), table->width()) + 16);
    if (!sized) {
        adjustSize();
        sized = true;
    }
}
