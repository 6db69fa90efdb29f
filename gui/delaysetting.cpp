#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "core/decode/delaycorrection.h"
#include "core/base/settingsstore.h"

void MainWindow::setDelayCorrection(bool enabled)
{
    capture->slotTiming.delay.setEnabled(enabled);
    storeSetting(QStringLiteral("decoder/delayCorrection"), enabled);
}

// The stored choice: the menu is built before the capture exists.
bool MainWindow::delayCorrectionEnabled() const
{
    return delayCorrectionFromSetting(readSetting(QStringLiteral("decoder/delayCorrection"), true));
}
