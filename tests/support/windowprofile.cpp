#include "windowprofile.h"

#include "app/mainwindow.h"
#include "testenv.h"

#include <QDir>
#include <QFile>

quint16 writeProfileWithFreeBridgePort()
{
    const quint16 port = freeLoopbackPort();
    QDir().mkpath(MainWindow::dataFolder());
    QFile file(MainWindow::defaultProfilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test profile %s", qPrintable(file.fileName()));
    file.write(QStringLiteral(R"({"BridgePort": %1})").arg(port).toUtf8());
    return port;
}
