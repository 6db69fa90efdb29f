#include "app/commandline.h"
#include "app/mainwindow.h"

#include <QTimer>

bool MainWindow::applyStartOptions(const StartOptions &options, QString *error)
{
    headless = options.headless;
    // A service reconnects whatever the setting says, without changing it.
    if (headless)
        autoReconnect = true;
    if (!options.profilePath.isEmpty()) {
        const int listeningPort = bridgePort;
        QString reason;
        if (!loadProfile(options.profilePath, false, &reason)) {
            *error = QStringLiteral("Could not load the profile %1: %2").arg(options.profilePath, reason);
            return false;
        }
        profilePath = options.profilePath;
        readFrequencyFile();
        logActivity(QStringLiteral("Profile opened: %1").arg(profilePath));
        // The bridge started on the startup profile's port, or could not
        // start there; the named profile's port is the one that counts.
        if (bridgePort != listeningPort) {
            stopBridge();
            startBridge();
        }
    }
    if (options.connect)
        QTimer::singleShot(0, this, [this] {
            if (mayConnectAutomatically())
                connectReceiver();
        });
    return true;
}
