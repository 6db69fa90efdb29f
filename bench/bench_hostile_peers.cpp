// What a hostile bridge client and a long good receivers list cost the
// program. Figures, not a test: run it by hand, optionally with the megabytes
// the client sends (512 by default) and the entries of the list (1000000).
//
// 1. A bridge client sends without end while a second one listens: resident
//    memory before and after, and whether the listener still gets decodes.
// 2. One slot's recordings (four slices and one table update) against a long
//    list: the first reads the file, the next slot's only look at it.
// 3. A receiver sends the largest SND frames it may (1 MiB, 2M samples each)
//    as fast as the program takes them, then one byte more: resident memory
//    before, at most and after, the slots left waiting, and the drop. The
//    third argument is the number of frames (500).

#include "app/mainwindow.h"
#include "decode/capture.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/residentmemory.h"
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

namespace {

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

void floodFromTheReceiver(int frames)
{
    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    SimulatedKiwi kiwi;
    if (!kiwi.listen())
        return;
    MainWindow window;
    window.kiwiHost = QStringLiteral("127.0.0.1");
    window.kiwiPort = kiwi.port();
    window.connectReceiver();
    if (!QTest::qWaitFor([&] { return window.sndVerified; }, 10000)) {
        std::printf("receiver flood: no stream\n");
        return;
    }
    // From here on only the flood's frames come, numbered 0 so that they
    // never read as a gap.
    kiwi.stopAudio(QByteArray());
    const QByteArray frame = QByteArray("SND\x10\0\0\0\0\0\0", 10) + QByteArray((1 << 20) - 10, '\x77');
    const qint64 before = residentKib();
    qint64 most = before;
    int mostWaiting = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        const qint64 taken = window.sndFrames;
        kiwi.sendBinary(frame);
        if (!QTest::qWaitFor([&] { return window.sndFrames > taken; }, 10000))
            break;
        mostWaiting = qMax(mostWaiting, int(window.capture->pendingSlots.size()));
        if (i % 25 == 0)
            most = qMax(most, residentKib());
    }
    std::printf("receiver flood: %lld of %d frames of 1 MiB taken in %lld ms; resident %lld KiB before, "
                "%lld KiB at most, %lld KiB after; at most %d slots waiting for jt9\n",
                window.sndFrames, frames, timer.elapsed(), before, most, residentKib(), mostWaiting);
    kiwi.sendBinary(frame + 'x');
    const bool dropped = QTest::qWaitFor([&] { return !window.kiwiSocket; }, 10000);
    const bool decoded = QTest::qWaitFor([&] { return !window.capture->decoding(); }, 120000);
    std::printf("receiver flood: one byte more dropped the receiver: %s; resident %lld KiB once %s\n",
                dropped ? "yes" : "no", residentKib(), decoded ? "decoded" : "still decoding");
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
    floodFromTheReceiver(argc > 3 ? QByteArray(argv[3]).toInt() : 500);
    return 0;
}
