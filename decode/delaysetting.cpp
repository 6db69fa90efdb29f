#include "app/mainwindow.h"
#include "decode/capture.h"
#include "store/settingsstore.h"

void MainWindow::setDelayCorrection(bool enabled)
{
    capture->slotTiming.delay.setEnabled(enabled);
    writeSetting(QStringLiteral("decoder/delayCorrection"), enabled);
}

bool MainWindow::delayCorrectionEnabled() const
{
    return capture->slotTiming.delay.enabled();
}
