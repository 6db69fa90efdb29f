#include "profilefile.h"

#include "core/store/datapaths.h"
#include "filecontent.h"
#include "testenv.h"

#include <QDir>

quint16 writeProfileWithFreeBridgePort()
{
    const quint16 port = freeLoopbackPort();
    QDir().mkpath(DataPaths::dataFolder());
    writeFile(DataPaths::defaultProfile(), QStringLiteral(R"({"BridgePort": %1})").arg(port).toUtf8());
    return port;
}
