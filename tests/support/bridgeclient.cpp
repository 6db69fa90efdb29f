#include "bridgeclient.h"

#include <QTest>

bool BridgeClient::attach(quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return received().contains('\n'); })
           && isReadyLine(bytes.left(bytes.indexOf('\n') + 1));
}

QByteArray BridgeClient::received()
{
    bytes += socket.readAll();
    return bytes;
}

QList<RemoteDecode> BridgeClient::decodes()
{
    QList<QByteArray> lines = received().split('\n');
    lines.removeLast(); // the part after the last line feed is not a whole line
    QList<RemoteDecode> result;
    for (const QByteArray &line : lines.mid(1)) {
        const auto decode = parseRemoteLine(line);
        result.append(decode ? *decode : RemoteDecode{QStringLiteral("unreadable"), {}, {}, {}, {}});
    }
    return result;
}

bool BridgeClient::waitForDecodes(int count)
{
    return QTest::qWaitFor([this, count] { return decodes().size() >= count; });
}
