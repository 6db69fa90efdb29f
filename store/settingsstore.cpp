#include "store/settingsstore.h"

#include <QSettings>

namespace {

QSettings openSettings()
{
    // Returned as an unnamed temporary, since a QSettings object cannot be copied.
    return QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
}

} // namespace

QVariant readSetting(const QString &key, const QVariant &defaultValue)
{
    return openSettings().value(key, defaultValue);
}

void writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings = openSettings();
    settings.setValue(key, value);
    settings.sync();
}
