#include "app/mainwindow.h"
#include "store/profile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSaveFile>

namespace {

const char *const profileFilter = "JSON profiles (*.json);;All files (*)";

} // namespace

bool MainWindow::loadProfile(const QString &path, bool interactive, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (interactive)
            QMessageBox::warning(this, QStringLiteral("Profile Open Failed"), reason);
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("The profile is not valid JSON: %1").arg(parseError.errorString()));
    const Profile current{kiwiSerial, kiwiHost, kiwiPort, useProxy, jt9Path, bridgePort};
    const Profile loaded = current.merged(document.object());
    kiwiSerial = loaded.serial;
    kiwiHost = loaded.host;
    kiwiPort = loaded.port;
    useProxy = loaded.useProxy;
    jt9Path = loaded.jt9Path;
    bridgePort = loaded.bridgePort;
    return true;
}

bool MainWindow::saveProfile(const QString &path, bool interactive)
{
    const QString title = QStringLiteral("Profile Save Failed");
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (interactive)
            QMessageBox::warning(this, title, QStringLiteral("Could not create the profile folder."));
        return false;
    }
    const Profile profile{kiwiSerial, kiwiHost, kiwiPort, useProxy, jt9Path, bridgePort};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (interactive)
            QMessageBox::warning(this, title, file.errorString());
        return false;
    }
    file.write(indentedJson(profile.toJson()));
    if (!file.commit()) {
        if (interactive)
            QMessageBox::warning(this, title, file.errorString());
        return false;
    }
    return true;
}

void MainWindow::saveDefaultProfile()
{
    saveProfile(defaultProfilePath(), false);
}

void MainWindow::loadStartupProfile()
{
    profilePath = defaultProfilePath();
    if (QFileInfo::exists(profilePath))
        loadProfile(profilePath, false);
    else
        saveDefaultProfile();
}

void MainWindow::openProfile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open TORV Farlisten Profile"), dataFolder(),
        QLatin1String(profileFilter));
    if (path.isEmpty() || !loadProfile(path, true))
        return;
    profilePath = path;
    // The same frequency file serves every profile, whichever path was opened.
    readFrequencyFile();
    logActivity(QStringLiteral("Profile opened: %1").arg(path));
}

void MainWindow::saveCurrentProfile()
{
    const QString target = profilePath.isEmpty() ? defaultProfilePath() : profilePath;
    if (!saveProfile(target, true))
        return;
    profilePath = target;
    writeFrequencyFile();
    logActivity(QStringLiteral("Profile saved: %1").arg(target));
}

void MainWindow::saveProfileAs()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save TORV Farlisten Profile"),
        dataFolder() + QStringLiteral("/kiwi-profile.json"), QLatin1String(profileFilter));
    if (path.isEmpty() || !saveProfile(path, true))
        return;
    // From here on saveCurrentProfile() writes to this file.
    profilePath = path;
    writeFrequencyFile();
    logActivity(QStringLiteral("Profile saved as: %1").arg(path));
}
