// What a hostile bridge client and a long good receivers list cost the
// program. Figures, not a test: run it by hand, optionally with the megabytes
// the client sends (512 by default) and the entries of the list (1000000).
//
// 1. A bridge client sends without end while a second one listens: resident
//    memory before and after, and whether the listener still gets decodes.
// 2. One slot's recordings (four slices and one table update) against a long
//    list: the first reads the file, the next slot's only look at it.

#include "app/mainwindow.h"
#include "support/testenv.h"
#include "support/windowdecodes.h"
#include "support/windowprofile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <cstdio>
#include <malloc.h>

namespace {

// Resident memory once the allocator has given back what is free, so that
// what a parse let go of does not count.
qint64 residentKib()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The flooding client, run as a child so that its own buffers do not count.
int flood(quint16 port, qint64 megabytes)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return 1;
    const QByteArray chunk(64 * 1024, 'z');
    qint64 sent = 0;
    while (sent < megabytes * 1024 * 1024 && socket.state() == QAbstractSocket::ConnectedState) {
        socket.write(chunk);
        socket.waitForBytesWritten(1000);
        sent += chunk.size();
    }
    std::printf("client: %lld KiB written before the bridge closed it\n", sent / 1024);
    return 0;
}

void floodTheBridge(const QString &self, qint64 megabytes)
{
    MainWindow window;
    QTcpSocket listener;
    listener.connectToHost(QStringLiteral("127.0.0.1"), quint16(window.bridgePort));
    if (!QTest::qWaitFor([&] { return listener.bytesAvailable() > 0; }, 5000)) {
        std::printf("bridge flood: the listener was not greeted\n");
        return;
    }
    listener.readAll();
    const qint64 before = residentKib();
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(self, {QStringLiteral("--flood"), QString::number(window.bridgePort), QString::number(megabytes)});
    const bool clientDone = QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 600000);
    handleSlice(window, QStringLiteral("12:00:15"), {jt9Line(-5, QStringLiteral("0.1"), 600, QStringLiteral("CQ A1AA AA11"))});
    const bool received = QTest::qWaitFor([&] { return listener.canReadLine(); }, 5000);
    std::printf("bridge flood: resident %lld KiB before, %lld KiB after; client ended: %s; listener got the decode: %s\n",
                before, residentKib(), clientDone ? "yes" : "no", received ? "yes" : "no");
}

void recordAgainstLongList(int entries)
{
    QDir().mkpath(MainWindow::dataFolder());
    QFile file(MainWindow::goodReceiversPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("[\n");
    for (int i = 0; i < entries; ++i)
        file.write(QStringLiteral("    {\n        \"FrequencyMhz\": 14.074,\n        \"Host\": \"rx%1.example.org\",\n"
                                  "        \"LastDecodeCount\": 12,\n        \"LastDecodeUtc\": \"2026-01-05T14:03:30Z\",\n"
                                  "        \"Port\": 8073\n    }%2\n")
                       .arg(i)
                       .arg(i + 1 < entries ? QStringLiteral(",") : QString())
                       .toUtf8());
    file.write("]\n");
    const qint64 size = file.size();
    file.close();

    MainWindow window;
    window.kiwiHost = QStringLiteral("rx7.example.org");
    std::printf("good receivers list of %d entries (%lld MB), resident %lld KiB before the first recording\n",
                entries, size / 1000000, residentKib());
    for (int slot = 1; slot <= 3; ++slot) {
        QElapsedTimer timer;
        timer.start();
        for (int call = 0; call < 5; ++call)
            window.recordGoodReceiver(12);
        std::printf("slot %d's five recordings take %lld ms, resident %lld KiB after\n", slot, timer.elapsed(),
                    residentKib());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--flood") == 0) {
        QCoreApplication app(argc, argv);
        return flood(quint16(QByteArray(argv[2]).toUInt()), QByteArray(argv[3]).toLongLong());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment environment;
    QApplication app(argc, argv);
    TestEnvironment::configureApplication();
    writeProfileWithFreeBridgePort();
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
    const int entries = argc > 2 ? QByteArray(argv[2]).toInt() : 1000000;
    floodTheBridge(QCoreApplication::applicationFilePath(), megabytes);
    recordAgainstLongList(entries);
    return 0;
}
