#include "gui/mainwindow.h"
#include "core/base/settingsstore.h"

void MainWindow::storeSetting(const QString &key, const QVariant &value)
{
    tellSettingsSave(writeSetting(key, value));
}

void MainWindow::tellSettingsSave(const QString &failure)
{
    if (failure.isEmpty())
        settingsSaves.ended();
    else if (settingsSaves.begins())
        logActivity(QStringLiteral("Settings could not be saved: %1. Changes will not be kept.")
                        .arg(failure));
}
