#include "core/base/settingsstore.h"

#include <QDir>
#include <QSettings>

QSettings openSettings()
{
    return QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
}

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    return openSettings().value(key, defaultValue);
}

QString writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings = openSettings();
    settings.setValue(key, value);
    return flushSettings(settings);
}

QString flushSettings(QSettings &store)
{
    store.sync();
    switch (store.status()) {
    case QSettings::NoError:
        return QString();
    case QSettings::AccessError:
        return QStringLiteral("%1: the file cannot be written").arg(QDir::toNativeSeparators(store.fileName()));
    case QSettings::FormatError:
        return QStringLiteral("%1: the file is not in the settings format").arg(QDir::toNativeSeparators(store.fileName()));
    }
    return QString();
}
