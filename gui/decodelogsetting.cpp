#include "gui/mainwindow.h"
#include "core/outputs/decodelog.h"
#include "core/base/settingsstore.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

const QString decodeLogKey = QStringLiteral("log/decodes");

} // namespace

void MainWindow::setDecodeLogEnabled(bool enabled)
{
    decodeLog->setEnabled(enabled);
    storeSetting(decodeLogKey, enabled);
}

bool MainWindow::decodeLogSetting()
{
    return readSetting(decodeLogKey, true).toBool();
}

// The folder may not exist yet before anything was saved; a file manager
// shown a missing folder shows an error instead.
void MainWindow::openDataFolder()
{
    QDir().mkpath(dataFolder());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(dataFolder())))
        logActivity(QStringLiteral("Could not open the data folder %1").arg(dataFolder()));
}
