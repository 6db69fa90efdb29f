#include "gui/statuslogwindow.h"

#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/decode/slottiming.h"
#include "core/engine/engine.h"
#include "core/link/receiverstatus.h"
#include "core/store/statuslogfile.h"
#include "core/store/statuslogtext.h"
#include "gui/monitorwindow.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

StatusLogWindow::StatusLogWindow(Engine &engine, QWidget *parent) : QDialog(parent), engine(engine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TORV Farlisten Status Log"));
    resize(760, 500);
    auto *layout = new QVBoxLayout(this);
    view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(view);
    addCloseButton(this, layout);

    QTimer *timer = newRefreshTimer(this, Timings::current().monitors.statusLogRefreshMs, [this] { refresh(); });
    connect(&engine, &Engine::statusLogChanged, this, [this] {
        readHistory();
        refresh();
    });
    // A link that changes (a refusal, a session that begins) shows at once;
    // queued, so that the channel has finished taking the change.
    connect(&engine, &Engine::statusLineChanged, this, &StatusLogWindow::refresh, Qt::QueuedConnection);
    keepGeometry(this, QStringLiteral("statuslog/geometry"), engine.settings());
    readHistory();
    refresh();
    timer->start();
}

void StatusLogWindow::readHistory()
{
    historyText = StatusLogFile::historyText(engine.statusLogPath());
}

// Each channel's connection, then the history once.
void StatusLogWindow::refresh()
{
    const QList<ReceiverChannel *> channels = engine.channels();
    QList<ConnectionSection> sections;
    for (const ReceiverChannel *channel : channels) {
        const ReceiverStatus &status = channel->receiverStatus();
        QStringList receiverLines = receiverStatusLines(status.name, status.grid);
        if (!channel->refusalText().isEmpty())
            receiverLines << QStringLiteral("Receiver said: ") + channel->refusalText();
        const SlotTiming &timing = channel->slotTiming();
        sections.append({channels.size() > 1 ? channel->label() : QString(), channel->session(),
                         audioTimingText(timing.rate(), timing.delay), receiverLines});
    }
    view->setPlainText(statusLogWindowText(engine.statusLogPath(), sections, Clock::nowMs(), historyText));
}
