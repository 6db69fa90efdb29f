#include "core/store/datapaths.h"

#include <QStandardPaths>

namespace DataPaths {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString defaultProfile()
{
    return dataFolder() + QStringLiteral("/default-profile.json");
}

QString frequencyFile()
{
    return dataFolder() + QStringLiteral("/kiwi-frequency.txt");
}

QString goodReceivers()
{
    return dataFolder() + QStringLiteral("/good-kiwi-receivers.json");
}

QString statusLog()
{
    return dataFolder() + QStringLiteral("/receiver-status-log.json");
}

QString receiverPasswords()
{
    return dataFolder() + QStringLiteral("/receiver-passwords.json");
}

QString decodeLog()
{
    return dataFolder() + QStringLiteral("/ALL.TXT");
}

QString runLock()
{
    return dataFolder() + QStringLiteral("/farlisten.lock");
}

} // namespace DataPaths
