/*
 * Reads and sets the window's connection state directly, and reads recorded sessions from the
 * status log's JSON.
 */
#include "receiverlink.h"

#include "app/mainwindow.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

void pointAt(MainWindow &window, quint16 port)
{
    window.kiwiHost = QStringLiteral("127.0.0.1");
    window.kiwiPort = port;
}

bool linkAtRest(const MainWindow &window)
{
    // The queued work runs first, since it may start what the conditions after it look for.
    return runQueuedWork() && !window.probing && !window.reconnectTimer->isActive() && !window.statusReply
           && !window.kiwiSocket;
}

int recordedSessions()
{
    return statusLogSessions(MainWindow::statusLogPath()).size();
}

QJsonArray statusLogSessions(const QString &statusLogPath)
{
    QFile file(statusLogPath);
    // A file that cannot be opened counts as no sessions, as does one without valid JSON.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("Sessions")).toArray();
}
