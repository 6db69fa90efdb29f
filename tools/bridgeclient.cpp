// Watches a running TORV Farlisten: attaches to its Local WSJT bridge on
// 127.0.0.1, checks the greeting and prints each decode it is sent as
// time, SNR, DT, DF and message separated by TABs, one line per decode.
//
//   farlisten-bridge-client [port]     (port defaults to 27777)

#include "core/outputs/remoteline.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool validPort = true;
    const uint port = arguments.size() > 1 ? arguments[1].toUInt(&validPort) : 27777;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() > 2 || !validPort || port < 1 || port > 65535) {
        err << "usage: farlisten-bridge-client [port]\n";
        return 2;
    }

    // Declared before the socket: its destructor still reports the
    // disconnection to the handlers below.
    bool greeted = false;
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            if (!greeted) {
                if (!isReadyLine(line)) {
                    err << "not a TORV Farlisten bridge: " << line.trimmed() << '\n';
                    app.exit(1);
                    return;
                }
                greeted = true;
                err << "attached to 127.0.0.1:" << port << '\n';
                err.flush();
                continue;
            }
            if (const auto decode = parseRemoteLine(line))
                out << decode->payload() << '\n';
            else
                err << "unreadable line: " << line.trimmed() << '\n';
            out.flush();
            err.flush();
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        err << "the bridge closed the connection\n";
        app.exit(greeted ? 0 : 1);
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // the normal end, reported by disconnected
        err << "cannot attach to 127.0.0.1:" << port << ": " << socket.errorString() << '\n';
        app.exit(1);
    });
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return app.exec();
}
