#include "core/engine/engine_p.h"

#include "core/base/clock.h"
#include "core/base/frequency.h"
#include "core/base/savefile.h"
#include "core/store/datapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopedValueRollback>

namespace {

ProfileFileRead readProfileFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    return readProfileText(file.readAll(), path);
}

} // namespace

bool EnginePrivate::loadProfile(const QString &path, QString *error)
{
    const ProfileFileRead read = readProfileFile(path);
    QString reason = read.error;
    ChannelsRead channels;
    if (read.object) {
        channels = readChannels(*read.object, savedChannels().first());
        reason = channels.problems.join(QLatin1Char('\n'));
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    takeProfile(*read.object, channels.channels);
    return true;
}

void EnginePrivate::takeProfile(const QJsonObject &object, const QVector<ChannelConfig> &channels)
{
    profile = profile.merged(object);
    if (!channelsGiven && !channels.isEmpty())
        q->setChannels(QList<ChannelConfig>::fromVector(channels));
}

QList<ChannelConfig> EnginePrivate::savedChannels() const
{
    QList<ChannelConfig> configs = q->channelConfigs();
    if (configs.isEmpty()) {
        ChannelConfig first;
        first.host = profile.host;
        first.port = profile.port;
        configs << first;
    }
    return configs;
}

bool EnginePrivate::writeProfile(const QString &path, QString *error)
{
    // Another file of the data folder picked as a profile is left as it is.
    // The default profile is the program's own: a damaged one was copied
    // aside at start-up or is held.
    if (path != DataPaths::defaultProfile() && QFileInfo(path).size() > 0) {
        const ProfileFileRead read = readProfileFile(path);
        if (!read.object) {
            if (error)
                *error = notProfileText(path);
            return false;
        }
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Could not create the profile folder.");
        return false;
    }
    const FileSave save = saveWholeFile(path, indentedJson(profileJson(profile, savedChannels().toVector())));
    if (!save.saved()) {
        if (error)
            *error = save.failure();
        return false;
    }
    return true;
}

void EnginePrivate::saveDefaultProfile()
{
    if (defaultProfileHeld)
        return;
    QString failure;
    if (writeProfile(DataPaths::defaultProfile(), &failure))
        profileSaves.ended();
    else if (profileSaves.begins())
        q->tell(QStringLiteral("Profile save failed: %1").arg(failure));
}

void EnginePrivate::loadStartupProfile()
{
    // What is read is not written back: the file stays as it is until a
    // setting changes, and a damaged one is copied aside first.
    const QScopedValueRollback<bool> reading(startupProfileReading, true);
    profilePath = DataPaths::defaultProfile();
    // Until a profile says otherwise, the first receiver a new user hears.
    profile = {QStringLiteral("20417"), QStringLiteral("20417.proxy.kiwisdr.com"), 8073, true, QString(), 27777};
    q->setChannels(savedChannels());
    if (!QFileInfo::exists(profilePath)) {
        readFrequencyFile();
        saveDefaultProfile();
        return;
    }
    const ProfileFileRead read = readProfileFile(profilePath);
    ChannelsRead channels;
    if (read.object) {
        channels = readChannels(*read.object, savedChannels().first());
        takeProfile(*read.object, channels.channels);
    }
    readFrequencyFile();
    // The default profile is rewritten with what is in memory at the next
    // change, so a value that was not taken would be lost with it.
    if (!read.object || !channels.ok() || !Profile::mistypedKeys(*read.object).isEmpty())
        keepDamagedDefaultProfile();
}

void EnginePrivate::keepDamagedDefaultProfile()
{
    const QString path = DataPaths::defaultProfile();
    const QString copy = damagedCopyPath(path, Clock::now());
    QFile damaged(path);
    if (damaged.copy(copy)) {
        q->tell(QStringLiteral("The damaged default profile was kept as %1.").arg(QDir::toNativeSeparators(copy)));
        return;
    }
    defaultProfileHeld = true;
    q->tell(QStringLiteral("The damaged default profile %1 could not be kept as a copy (%2); it is left as it is "
                           "and settings changes are not saved in it.")
                .arg(QDir::toNativeSeparators(path), damaged.errorString()));
}

// The frequency file holds the first channel's dial frequency.
void EnginePrivate::readFrequencyFile()
{
    QFile file(DataPaths::frequencyFile());
    if (channelsGiven || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const std::optional<double> mhz = parseFrequencyMhz(QString::fromUtf8(file.readAll()));
    if (!mhz)
        return;
    QList<ChannelConfig> configs = savedChannels();
    configs.first().frequencyMhz = *mhz;
    q->setChannels(configs);
}

void EnginePrivate::writeFrequencyFile()
{
    QDir().mkpath(DataPaths::dataFolder());
    const FileSave save = saveWholeFile(DataPaths::frequencyFile(),
                                        formatFrequencyMhz(savedChannels().first().frequencyMhz).toUtf8(),
                                        QIODevice::Text);
    if (!save.saved())
        q->tell(QStringLiteral("Frequency file save failed: %1").arg(save.failure()));
}

const Profile &Engine::profile() const
{
    return d->profile;
}

void Engine::setProfileSettings(const Profile &profile)
{
    d->profile = profile;
    d->saveDefaultProfile();
    Q_EMIT profileChanged();
}

QString Engine::profilePath() const
{
    return d->profilePath;
}

bool Engine::openProfile(const QString &path, QString *error)
{
    if (!d->loadProfile(path, error))
        return false;
    d->profilePath = path;
    d->readFrequencyFile();
    tell(QStringLiteral("Profile opened: %1").arg(path));
    Q_EMIT profileChanged();
    return true;
}

bool Engine::saveProfile(const QString &path, QString *error)
{
    if (!d->writeProfile(path, error))
        return false;
    d->profilePath = path;
    d->writeFrequencyFile();
    return true;
}
