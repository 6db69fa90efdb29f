#include "gui/mainwindow.h"
#include "core/base/platform.h"
#include "core/decode/jt9rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace {

QString environmentValue(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

} // namespace

void MainWindow::findJt9()
{
    const QStringList candidates = jt9Candidates(currentJt9Platform(), jt9Path,
                                                 QCoreApplication::applicationDirPath(), environmentValue);
    const auto chosen = std::find_if(candidates.cbegin(), candidates.cend(),
                                     [this](const QString &path) { return isUsableJt9(path); });
    if (chosen == candidates.cend()) {
        logActivity(QStringLiteral("JT9 finder: no usable jt9.exe found."));
        if (!headless)
            QMessageBox::warning(this, QStringLiteral("WSJT Decoder Not Found"),
                                 QStringLiteral("No installed WSJT jt9.exe was found."));
        return;
    }
    if (QDir::cleanPath(*chosen) != QDir::cleanPath(jt9Path)) {
        jt9Path = *chosen;
        // A profile the command line named is the user's own file: the
        // decoder found is used for this run without rewriting it.
        if (profilePath == defaultProfilePath())
            saveDefaultProfile();
    }
    qputenv("TORV_JT9_PATH", chosen->toLocal8Bit());
    logActivity(QStringLiteral("JT9 decoder ready: %1").arg(*chosen));
}

bool MainWindow::isUsableJt9(const QString &path) const
{
    return isInstalledJt9(path, currentJt9Platform());
}

void MainWindow::selectJt9Manually()
{
    const Jt9Platform &platform = currentJt9Platform();
    const QString startFolder =
        jt9Path.trimmed().isEmpty() ? QDir::rootPath() : QFileInfo(jt9Path).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Select Installed WSJT jt9.exe"),
                                                        startFolder, platform.dialogFilter);
    if (chosen.isEmpty()) {
        logActivity(QStringLiteral("Manual jt9.exe selection cancelled."));
        return;
    }
    const QFileInfo file(chosen);
    if (file.fileName().compare(platform.decoderName, Qt::CaseInsensitive) != 0 || !isUsableJt9(chosen)) {
        QMessageBox::warning(this, QStringLiteral("Invalid WSJT Decoder"),
                             QStringLiteral("Select jt9.exe from an installed stock WSJT-X application or an "
                                            "installed WSJT-X fork.\n\nDevelopment, build, STEP and STAGE "
                                            "copies are not accepted."));
        logActivity(QStringLiteral("Rejected manual jt9.exe path: %1").arg(chosen));
        return;
    }
    jt9Path = QDir::cleanPath(file.absoluteFilePath());
    saveDefaultProfile();
    qputenv("TORV_JT9_PATH", jt9Path.toLocal8Bit());
    logActivity(QStringLiteral("Installed jt9.exe selected and saved: %1").arg(jt9Path));
    QMessageBox::information(this, QStringLiteral("WSJT Decoder Selected"),
                             QStringLiteral("Installed jt9.exe selected and saved:\n\n%1")
                                 .arg(QDir::toNativeSeparators(jt9Path)));
}
