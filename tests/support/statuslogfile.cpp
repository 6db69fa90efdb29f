/*
 * Parses the status log afresh on each call, giving an empty array when the file cannot be opened
 * or lacks that list.
 */
#include "statuslogfile.h"

#include "app/mainwindow.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

QJsonArray recordedSessions(const QString &statusLogPath)
{
    QFile file(statusLogPath.isEmpty() ? MainWindow::statusLogPath() : statusLogPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("Sessions")).toArray();
}
