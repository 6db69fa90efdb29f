#include "bridgeclient.h"

#include "channeldecodes.h"
#include "core/engine/engine.h"
#include "jt9lines.h"

#include <QTest>
#include <algorithm>

QString sendBridgeSentinel(Engine &engine)
{
    static int sentinels = 0;
    const QString message = QStringLiteral("SENTINEL %1").arg(++sentinels);
    handleSlice(*engine.channels().first(), QStringLiteral("23:59:45"), {jt9Line(-1, QStringLiteral("0.0"), 999, message)});
    return QStringLiteral("235945 ") + message;
}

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

QList<RemoteDecode> BridgeClient::decodesUpToSentinel(Engine &engine)
{
    const QString sentinel = sendBridgeSentinel(engine);
    const auto isSentinel = [&sentinel](const RemoteDecode &decode) {
        return decode.time + QLatin1Char(' ') + decode.message == sentinel;
    };
    const auto sentinelIn = [&] {
        const QList<RemoteDecode> received = decodes();
        return std::any_of(received.cbegin(), received.cend(), isSentinel);
    };
    if (!QTest::qWaitFor(sentinelIn))
        return {RemoteDecode{QStringLiteral("sentinel missing"), {}, {}, {}, {}}};
    QList<RemoteDecode> before;
    for (const RemoteDecode &decode : decodes()) {
        if (decode.message.startsWith(QLatin1String("SENTINEL ")))
            continue;
        before << decode;
    }
    return before;
}
