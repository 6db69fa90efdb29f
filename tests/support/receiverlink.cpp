#include "receiverlink.h"

#include "gui/mainwindow.h"
#include "filecontent.h"
#include "core/store/goodreceiverfile.h"
#include "core/store/passwordstore.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

void pointAt(MainWindow &window, quint16 port)
{
    window.kiwiHost = QStringLiteral("127.0.0.1");
    window.kiwiPort = port;
}

void keepPasswords(const QString &host, int port, const ReceiverPasswords &passwords)
{
    QString error;
    QVERIFY2(writePasswordFile(MainWindow::receiverPasswordsPath(), receiverKey(host, port), passwords, &error),
             qPrintable(error));
}

bool linkAtRest(const MainWindow &window)
{
    return runQueuedWork() && !window.probing && !window.reconnectTimer->isActive() && !window.statusReply
           && !window.kiwiSocket;
}

int recordedSessions()
{
    return statusLogSessions(MainWindow::statusLogPath()).size();
}

QJsonArray statusLogSessions(const QString &statusLogPath)
{
    return QJsonDocument::fromJson(readFile(statusLogPath)).object().value(QLatin1String("Sessions")).toArray();
}
