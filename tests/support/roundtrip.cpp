/*
 * Sends a ping with a payload of its own and runs the event loop until that payload comes back or
 * 5 seconds pass.
 */
#include "roundtrip.h"

#include <QWebSocket>
#include <QtTest>

bool pingRoundTrip(QWebSocket &socket)
{
    static int pings = 0;
    // The running number keeps a late pong to an earlier call from counting as this one's.
    const QByteArray payload = "sentinel " + QByteArray::number(++pings);
    bool answered = false;
    const QMetaObject::Connection pong =
        QObject::connect(&socket, &QWebSocket::pong, [&](quint64, const QByteArray &echoed) {
            answered = answered || echoed == payload;
        });
    socket.ping(payload);
    const bool done = QTest::qWaitFor([&answered] { return answered; }, 5000);
    // The lambda refers to locals, so it must not outlive this call.
    QObject::disconnect(pong);
    return done;
}
