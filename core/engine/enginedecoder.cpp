#include "core/engine/engine_p.h"

#include "core/decode/jt9rules.h"
#include "core/base/platform.h"
#include "core/store/datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString environmentValue(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

} // namespace

bool Engine::findJt9()
{
    const QStringList candidates = jt9Candidates(currentJt9Platform(), d->profile.jt9Path,
                                                 QCoreApplication::applicationDirPath(), environmentValue);
    const auto chosen = std::find_if(candidates.cbegin(), candidates.cend(), [](const QString &path) {
        return isInstalledJt9(path, currentJt9Platform());
    });
    if (chosen == candidates.cend()) {
        tell(QStringLiteral("JT9 finder: no usable jt9.exe found."));
        return false;
    }
    if (QDir::cleanPath(*chosen) != QDir::cleanPath(d->profile.jt9Path)) {
        d->profile.jt9Path = *chosen;
        // A profile the command line named is the user's own file: the
        // decoder found is used for this run without rewriting it.
        if (d->profilePath == DataPaths::defaultProfile())
            d->saveDefaultProfile();
    }
    qputenv("TORV_JT9_PATH", chosen->toLocal8Bit());
    tell(QStringLiteral("JT9 decoder ready: %1").arg(*chosen));
    return true;
}

QString Engine::jt9Path() const
{
    return d->profile.jt9Path;
}

bool Engine::chooseJt9(const QString &path, QString *error)
{
    const Jt9Platform &platform = currentJt9Platform();
    const QFileInfo file(path);
    if (file.fileName().compare(platform.decoderName, Qt::CaseInsensitive) != 0
        || !isInstalledJt9(path, platform)) {
        tell(QStringLiteral("Rejected manual jt9.exe path: %1").arg(path));
        if (error)
            *error = QStringLiteral("Select jt9.exe from an installed stock WSJT-X application or an installed "
                                    "WSJT-X fork.\n\nDevelopment, build, STEP and STAGE copies are not accepted.");
        return false;
    }
    d->profile.jt9Path = QDir::cleanPath(file.absoluteFilePath());
    d->saveDefaultProfile();
    qputenv("TORV_JT9_PATH", d->profile.jt9Path.toLocal8Bit());
    tell(QStringLiteral("Installed jt9.exe selected and saved: %1").arg(d->profile.jt9Path));
    return true;
}
