#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/store/profile.h"
#include "core/base/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageBox>
#include <optional>

namespace {

const char *const profileFilter = "JSON profiles (*.json);;All files (*)";

// A profile file as read: its object, or the text that says why there is none.
struct ProfileRead
{
    std::optional<QJsonObject> object;
    QString error;
};

ProfileRead readProfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {std::nullopt, QStringLiteral("The profile is not valid JSON: %1").arg(error.errorString())};
    return {document.object(), QString()};
}

} // namespace

bool MainWindow::loadProfile(const QString &path, bool interactive, QString *error)
{
    const ProfileRead read = readProfile(path);
    if (!read.object) {
        if (interactive)
            QMessageBox::warning(this, QStringLiteral("Profile Open Failed"), read.error);
        if (error)
            *error = read.error;
        return false;
    }
    takeProfile(*read.object);
    return true;
}

void MainWindow::takeProfile(const QJsonObject &object)
{
    const Profile current{kiwiSerial, kiwiHost, kiwiPort, useProxy, jt9Path, bridgePort};
    const Profile loaded = current.merged(object);
    kiwiSerial = loaded.serial;
    kiwiHost = loaded.host;
    kiwiPort = loaded.port;
    useProxy = loaded.useProxy;
    jt9Path = loaded.jt9Path;
    bridgePort = loaded.bridgePort;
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
    const FileSave save = saveWholeFile(path, indentedJson(profile.toJson()));
    if (!save.saved()) {
        if (interactive)
            QMessageBox::warning(this, title, save.failure());
        else if (profileSaves.begins())
            logActivity(QStringLiteral("Profile save failed: %1").arg(save.failure()));
        return false;
    }
    if (!interactive)
        profileSaves.ended();
    return true;
}

void MainWindow::saveDefaultProfile()
{
    if (!defaultProfileHeld)
        saveProfile(defaultProfilePath(), false);
}

void MainWindow::loadStartupProfile()
{
    profilePath = defaultProfilePath();
    if (!QFileInfo::exists(profilePath)) {
        saveDefaultProfile();
        return;
    }
    const ProfileRead read = readProfile(profilePath);
    if (read.object)
        takeProfile(*read.object);
    // The default profile is rewritten with what is in memory at the next
    // change, so a value that was not taken would be lost with it.
    if (!read.object || !Profile::mistypedKeys(*read.object).isEmpty())
        keepDamagedDefaultProfile();
}

void MainWindow::keepDamagedDefaultProfile()
{
    const QString path = defaultProfilePath();
    const QString copy = damagedCopyPath(path, Clock::now());
    QFile damaged(path);
    if (damaged.copy(copy)) {
        logActivity(QStringLiteral("The damaged default profile was kept as %1.").arg(QDir::toNativeSeparators(copy)));
        return;
    }
    defaultProfileHeld = true;
    logActivity(QStringLiteral("The damaged default profile %1 could not be kept as a copy (%2); it is left as it is "
                               "and settings changes are not saved in it.")
                    .arg(QDir::toNativeSeparators(path), damaged.errorString()));
}

void MainWindow::openProfile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open TORV Farlisten Profile"), dataFolder(),
        QLatin1String(profileFilter));
    if (path.isEmpty() || !loadProfile(path, true))
        return;
    profilePath = path;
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
    profilePath = path;
    writeFrequencyFile();
    logActivity(QStringLiteral("Profile saved as: %1").arg(path));
}
