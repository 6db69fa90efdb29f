#include "app/clock.h"
#include "app/mainwindow.h"
#include "store/statuslogtext.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

void MainWindow::showStatusLog()
{
    if (statusLogDialog) {
        statusLogDialog->show();
        statusLogDialog->raise();
        statusLogDialog->activateWindow();
        return;
    }
    buildStatusHistory();

    statusLogDialog = new QDialog(this);
    statusLogDialog->setAttribute(Qt::WA_DeleteOnClose);
    statusLogDialog->setWindowTitle(QStringLiteral("TORV Farlisten Status Log"));
    statusLogDialog->resize(760, 500);
    auto *layout = new QVBoxLayout(statusLogDialog);
    statusLogView = new QPlainTextEdit(statusLogDialog);
    statusLogView->setReadOnly(true);
    statusLogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, statusLogDialog);
    connect(buttons, &QDialogButtonBox::rejected, statusLogDialog, &QDialog::close);
    layout->addWidget(statusLogView);
    layout->addWidget(buttons);

    statusLogTimer = new QTimer(statusLogDialog);
    statusLogTimer->setInterval(5000);
    connect(statusLogTimer, &QTimer::timeout, this, [this] { refreshStatusLogView(); });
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
    statusLogView->setPlainText(
        statusLogWindowText(statusLogPath(), current, Clock::nowMs(), statusHistoryText));
}
