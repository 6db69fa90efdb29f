#include "wsjtxpeers.h"

#include <QTest>
#include <QtEndian>

namespace {

QByteArray sentinel()
{
    return QByteArrayLiteral("sentinel");
}

bool portTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress(QHostAddress::AnyIPv4), port);
}

} // namespace

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost));
    return probe.localPort();
}

QString instance(const QString &id)
{
    return id + QStringLiteral("(");
}

Listener::Listener()
{
    socket.bind(QHostAddress(QHostAddress::LocalHost));
    QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
        while (socket.hasPendingDatagrams())
            received << socket.receiveDatagram();
    });
}

quint16 Listener::port() const
{
    return socket.localPort();
}

void Listener::sendSentinel()
{
    socket.writeDatagram(sentinel(), QHostAddress(QHostAddress::LocalHost), port());
}

bool Listener::isSentinel(int index) const
{
    return received.at(index).data() == sentinel();
}

bool Listener::sentinelFollows(int expectedBefore)
{
    sendSentinel();
    return QTest::qWaitFor([&] { return received.size() > expectedBefore; })
           && received.size() == expectedBefore + 1 && isSentinel(expectedBefore);
}

Wsjtx::Incoming Listener::message(int index) const
{
    return Wsjtx::readMessage(received.at(index).data());
}

quint32 Listener::schema(int index) const
{
    return qFromBigEndian<quint32>(received.at(index).data().constData() + 4);
}

void Listener::answer(const QByteArray &datagram)
{
    const QNetworkDatagram &first = received.first();
    socket.writeDatagram(datagram, first.senderAddress(), quint16(first.senderPort()));
}

UdpDaemon::UdpDaemon() : port(freeUdpPort())
{
    process.setProgram(QStringLiteral("/usr/bin/udp_daemon"));
    process.setArguments({QStringLiteral("-p"), QString::number(port)});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [this] { output += QString::fromUtf8(process.readAllStandardOutput()); });
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { errors += QString::fromUtf8(process.readAllStandardError()); });
    process.start();
}

UdpDaemon::~UdpDaemon()
{
    if (process.processId() > 0) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
}

bool UdpDaemon::ready()
{
    return process.waitForStarted(5000) && QTest::qWaitFor([this] { return portTaken(port); }, 10000);
}

bool UdpDaemon::discovers(const QString &id)
{
    const QString line = QStringLiteral("Discovered WSJT-X instance: ") + instance(id);
    return QTest::qWaitFor([&] { return count(line, QString()) == 1; }, 10000);
}

QStringList UdpDaemon::outputLines() const
{
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int UdpDaemon::count(const QString &start, const QString &end) const
{
    int matches = 0;
    for (const QString &line : outputLines())
        if (line.startsWith(start) && line.endsWith(end))
            ++matches;
    return matches;
}
