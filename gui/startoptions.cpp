#include "gui/mainwindow.h"

#include <QTimer>

bool MainWindow::openStartProfile(const QString &path)
{
    if (path.isEmpty())
        return true;
    QString reason;
    if (!loadProfile(path, false, &reason)) {
        startFailure = QStringLiteral("Could not load the profile %1: %2").arg(path, reason);
        return false;
    }
    profilePath = path;
    logActivity(QStringLiteral("Profile opened: %1").arg(profilePath));
    return true;
}

void MainWindow::connectOnceTheLoopRuns()
{
    QTimer::singleShot(0, this, [this] {
        if (mayConnectAutomatically())
            connectReceiver();
    });
}
