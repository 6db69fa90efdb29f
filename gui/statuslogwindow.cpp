#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "gui/monitorwindow.h"
#include "core/base/timings.h"
#include "core/decode/capture.h"
#include "core/link/receiverstatus.h"
#include "core/store/statuslogtext.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

void MainWindow::showStatusLog()
{
    if (statusLogDialog) {
        bringToFront(statusLogDialog);
        return;
    }
    buildStatusHistory();

    statusLogDialog = newMonitorWindow(this, QStringLiteral("TORV Farlisten Status Log"));
    statusLogDialog->resize(760, 500);
    auto *layout = new QVBoxLayout(statusLogDialog);
    statusLogView = new QPlainTextEdit(statusLogDialog);
    statusLogView->setReadOnly(true);
    statusLogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(statusLogView);
    addCloseButton(statusLogDialog, layout);

    statusLogTimer = newRefreshTimer(statusLogDialog, Timings::current().monitors.statusLogRefreshMs,
                                     [this] { refreshStatusLogView(); });
    connect(statusLogDialog, &QObject::destroyed, this, [this] {
        statusLogDialog = nullptr;
        statusLogView = nullptr;
        statusLogTimer = nullptr;
    });

    refreshStatusLogView();
    statusLogTimer->start();
    statusLogDialog->show();
}

void MainWindow::refreshStatusLogView()
{
    if (!statusLogView)
        return;
    std::optional<ReceiverSession> current;
    if (sessionActive)
        current = recordedSession();
    const QString audioTiming = audioTimingText(capture->slotTiming.rate(), capture->slotTiming.delay);
    QStringList receiverLines = receiverStatusLines(receiverStatus.name, receiverStatus.grid);
    if (!receiverRefusalText.isEmpty())
        receiverLines << QStringLiteral("Receiver said: ") + receiverRefusalText;
    statusLogView->setPlainText(statusLogWindowText(statusLogPath(), current, audioTiming, Clock::nowMs(),
                                                    receiverLines, statusHistoryText));
}
