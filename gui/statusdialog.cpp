#include "gui/mainwindow.h"
#include "gui/monitorwindow.h"
#include "core/base/timings.h"
#include "core/outputs/statustext.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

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
        bringToFront(bridgeStatusDialog);
        return;
    }
    bridgeStatusDialog = newMonitorWindow(this, QStringLiteral("TORV Farlisten Bridge Status"));
    bridgeStatusDialog->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(bridgeStatusDialog);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    bridgeStatusLabel = new QLabel(bridgeStatusDialog);
    bridgeStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(bridgeStatusLabel);
    addCloseButton(bridgeStatusDialog, layout);

    bridgeStatusTimer = newRefreshTimer(bridgeStatusDialog, Timings::current().monitors.bridgeStatusRefreshMs,
                                        [this] { refreshBridgeStatus(); });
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
