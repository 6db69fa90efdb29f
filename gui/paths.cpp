#include "gui/mainwindow.h"

#include <QStandardPaths>

QString MainWindow::dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString MainWindow::defaultProfilePath()
{
    return dataFolder() + QStringLiteral("/default-profile.json");
}

QString MainWindow::frequencyFilePath()
{
    return dataFolder() + QStringLiteral("/kiwi-frequency.txt");
}

QString MainWindow::goodReceiversPath()
{
    return dataFolder() + QStringLiteral("/good-kiwi-receivers.json");
}

QString MainWindow::statusLogPath()
{
    return dataFolder() + QStringLiteral("/receiver-status-log.json");
}

QString MainWindow::receiverPasswordsPath()
{
    return dataFolder() + QStringLiteral("/receiver-passwords.json");
}

QString MainWindow::decodeLogPath()
{
    return dataFolder() + QStringLiteral("/ALL.TXT");
}
