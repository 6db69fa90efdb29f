#include "core/base/settingswriter.h"

#include "core/base/settingsstore.h"

void SettingsWriter::store(const QString &key, const QVariant &value)
{
    tell(writeSetting(key, value));
}

void SettingsWriter::tell(const QString &failure)
{
    if (failure.isEmpty())
        saves.ended();
    else if (saves.begins())
        Q_EMIT activity(QStringLiteral("Settings could not be saved: %1. Changes will not be kept.").arg(failure));
}
