#include "bridgeclient.h"

#include "channeldecodes.h"
#include "core/engine/engine.h"
#include "core/outputs/bridgeserver.h"
#include "jt9lines.h"

#include <QTest>
#include <algorithm>

namespace {

const QString sentinelLabel = QStringLiteral("23:59:45");

// A message no test sends otherwise, new for every sentinel.
QString nextSentinelMessage()
{
    static int sentinels = 0;
    return QStringLiteral("SENTINEL %1").arg(++sentinels);
}

QString sentinelLine(const QString &message)
{
    return jt9Line(-1, QStringLiteral("0.0"), 999, message);
}

} // namespace

QString sendBridgeSentinel(Engine &engine)
{
    const QString message = nextSentinelMessage();
    handleSlice(*engine.channels().first(), sentinelLabel, {sentinelLine(message)});
    return QStringLiteral("235945 ") + message;
}

QString sendBridgeSentinel(BridgeServer &server)
{
    const QString message = nextSentinelMessage();
    server.sendSlotDecodes(utcMs(sentinelLabel), parseDecodeLines({sentinelLine(message)}));
    return QStringLiteral("235945 ") + message;
}

bool BridgeClient::attach(quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The greeting is checked only once its line feed is there, as TCP may deliver it in pieces.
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
    // The first line is the greeting. From "greeting, A, half of B" the half line was dropped
    // above and A remains.
    for (const QByteArray &line : lines.mid(1)) {
        const auto decode = parseRemoteLine(line);
        // An unreadable line becomes a marked decode instead of vanishing, so counts still include
        // it and comparisons show it.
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
    return decodesUpTo(sendBridgeSentinel(engine));
}

QList<RemoteDecode> BridgeClient::decodesUpToSentinel(BridgeServer &server)
{
    return decodesUpTo(sendBridgeSentinel(server));
}

QList<RemoteDecode> BridgeClient::decodesUpTo(const QString &sentinel)
{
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
