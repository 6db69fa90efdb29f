#include "app/mainwindow.h"
#include "bridge/statustext.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are given by position, so they must follow the member order of BridgeState.
BridgeState bridgeStateOf(const MainWindow &window)
{
    return BridgeState{window.bridgeListening(),        window.bridgePort,
                       int(window.bridgeClients.size()), window.lastBridgeOutputMs,
                       window.lastBridgeOutputCount,     window.lastBridgeError};
}

} // namespace

void MainWindow::showBridgeStatus()
{
    if (bridgeStatusDialog) {
        refreshBridgeStatus();
        bridgeStatusDialog->show();
        bridgeStatusDialog->raise();
        bridgeStatusDialog->activateWindow();
        return;
    }
    bridgeStatusDialog = new QDialog(this);
    bridgeStatusDialog->setAttribute(Qt::WA_DeleteOnClose);
    bridgeStatusDialog->setSizeGripEnabled(false);
    bridgeStatusDialog->setWindowTitle(QStringLiteral("TORV Farlisten Bridge Status"));

    auto *layout = new QVBoxLayout(bridgeStatusDialog);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    bridgeStatusLabel = new QLabel(bridgeStatusDialog);
    bridgeStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(bridgeStatusLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, bridgeStatusDialog);
    connect(buttons, &QDialogButtonBox::rejected, bridgeStatusDialog, &QDialog::close);
    layout->addWidget(buttons);

    bridgeStatusTimer = new QTimer(bridgeStatusDialog);
    bridgeStatusTimer->setInterval(1000);
    connect(bridgeStatusTimer, &QTimer::timeout, this, [this] { refreshBridgeStatus(); });
    connect(bridgeStatusDialog, &QObject::destroyed, this, [this] {
        bridgeStatusDialog = nullptr;
        bridgeStatusLabel = nullptr;
        bridgeStatusTimer = nullptr;
    });

    refreshBridgeStatus();
    bridgeStatusTimer->start();
    bridgeStatusDialog->show();
}

void MainWindow::refreshBridgeStatus()
{
    // The start and stop commands call this whether or not the window is open.
    if (!bridgeStatusLabel)
        return;
    bridgeStatusLabel->setText(bridgeStatusText(bridgeStateOf(*this)));
    bridgeStatusDialog->adjustSize();
}

void MainWindow::testWsjtAttachment()
{
    QMessageBox::information(this, QStringLiteral("WSJT Bridge Status"),
                             attachmentTestText(bridgeStateOf(*this)));
}
