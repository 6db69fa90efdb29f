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
    QStringList blocks;
    const QList<ReceiverChannel *> channels = engine.channels();
    for (int i = 0; i < channels.size(); ++i) {
        const ReceiverChannel *channel = channels.at(i);
        const ReceiverStatus &status = channel->receiverStatus();
        QStringList receiverLines = receiverStatusLines(status.name, status.grid);
        if (!channel->refusalText().isEmpty())
            receiverLines << QStringLiteral("Receiver said: ") + channel->refusalText();
        const SlotTiming &timing = channel->slotTiming();
        const bool last = i == channels.size() - 1;
        QString block = statusLogWindowText(engine.statusLogPath(), channel->session(),
                                            audioTimingText(timing.rate(), timing.delay), Clock::nowMs(),
                                            receiverLines, last ? historyText : QString());
        if (channels.size() > 1)
            block.prepend(QStringLiteral("[%1]\n").arg(channel->label()));
        blocks << block;
    }
    view->setPlainText(blocks.join(QLatin1Char('\n')));
}
