#include "windowprofile.h"

#include "gui/mainwindow.h"
#include "filecontent.h"
#include "testenv.h"

#include <QDir>

quint16 writeProfileWithFreeBridgePort()
{
    const quint16 port = freeLoopbackPort();
    QDir().mkpath(MainWindow::dataFolder());
    writeFile(MainWindow::defaultProfilePath(), QStringLiteral(R"({"BridgePort": %1})").arg(port).toUtf8());
    return port;
}
