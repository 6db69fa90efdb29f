#include "gui/mainwindow.h"

#include "core/engine/engine.h"
#include "core/store/datapaths.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// Profiles are the data folder's JSON files other than the program's own
// lists, which are not profiles and must never be opened or saved as one.
const char *const profileFilter = "Profiles (*profile*.json);;All files (*)";

} // namespace

void MainWindow::openProfile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open TORV Farlisten Profile"),
                                                      DataPaths::dataFolder(), QLatin1String(profileFilter));
    if (path.isEmpty())
        return;
    QString error;
    if (!runEngine.openProfile(path, &error))
        QMessageBox::warning(this, QStringLiteral("Profile Open Failed"), error);
}

void MainWindow::saveCurrentProfile()
{
    const QString target = runEngine.profilePath().isEmpty() ? DataPaths::defaultProfile() : runEngine.profilePath();
    QString error;
    if (!runEngine.saveProfile(target, &error)) {
        QMessageBox::warning(this, QStringLiteral("Profile Save Failed"), error);
        return;
    }
    runEngine.tell(QStringLiteral("Profile saved: %1").arg(target));
}

void MainWindow::saveProfileAs()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save TORV Farlisten Profile"),
                                     DataPaths::dataFolder() + QStringLiteral("/kiwi-profile.json"),
                                     QLatin1String(profileFilter));
    if (path.isEmpty())
        return;
    QString error;
    if (!runEngine.saveProfile(path, &error)) {
        QMessageBox::warning(this, QStringLiteral("Profile Save Failed"), error);
        return;
    }
    runEngine.tell(QStringLiteral("Profile saved as: %1").arg(path));
}
