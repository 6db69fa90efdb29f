// What hostile peers and a long good receivers list cost the program.
// Figures, not a test: run it by hand, optionally with the megabytes the
// client sends (512 by default), the entries of the list (1000000), the SND
// frames of 1 MiB (500), the seconds of the text flood (60) and its frames
// a second (100000).
//
// Resident memory is given as the program holds it and at its peak (VmHWM,
// started afresh for each case); the program never gives free memory back
// to the system by itself, so the figure after trimming the allocator comes
// last, for comparison only.
//
// 1. A bridge client sends without end while a second one listens: resident
//    memory before and after, and whether the listener still gets decodes.
// 2. One slot's recordings (four slices and one table update) against a long
//    list: the first reads the file, the next slot's only look at it. Then a
//    receiver not yet in the list, in that run and in a new one that has
//    not read the list: the time of the recording and the memory it takes.
// 3. A receiver sends the largest SND frames it may (1 MiB, 2M samples each)
//    as fast as the program takes them, then one byte more: resident memory
//    before, at most and after, whether slots are still decoding, and the drop.
// 4. A receiver (a child process) streams a busy band and, after a quiet
//    stretch, floods the link with text frames: the frames taken a second,
//    the program's share of one core, the activity lines written, the
//    decodes of each slot with the real jt9, and resident memory.

#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/engine/engine.h"
#include "core/engine/goodreceiverbook.h"
#include "core/store/datapaths.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/channeldecodes.h"
#include "support/ft8audio.h"
#include "support/jt9lines.h"
#include "support/profilefile.h"
#include "support/receiverlink.h"
#include "gui/mainwindow.h"
#include "gui/receiverdialog.h"
#include "support/residentmemory.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

// What one case costs in memory, from its start on.
class MemoryWatch
{
public:
    MemoryWatch()
    {
        resetResidentPeak();
        before = residentMemory().kib;
    }

    // "resident B KiB before, N KiB after, peak P KiB; T KiB once trimmed".
    QByteArray text() const
    {
        const ResidentMemory now = residentMemory();
        return QStringLiteral("resident %1 KiB before, %2 KiB after, peak %3 KiB; %4 KiB once trimmed")
            .arg(before)
            .arg(now.kib)
            .arg(now.peakKib)
            .arg(residentKib())
            .toUtf8();
    }

private:
    qint64 before = -1;
};

// The CPU time this process has used, in ms.
qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &time) { return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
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

// A run of the program: the engine started as the program starts it.
struct Run
{
    Run()
    {
        QString failure;
        if (!engine.start(StartOptions(), &failure))
            qFatal("the engine did not start: %s", qPrintable(failure));
    }
    ReceiverChannel &channel() const { return *engine.channels().first(); }

    Engine engine;
};

void floodTheBridge(const QString &self, qint64 megabytes)
{
    Run run;
    const int bridgePort = run.engine.profile().bridgePort;
    QTcpSocket listener;
    listener.connectToHost(QStringLiteral("127.0.0.1"), quint16(bridgePort));
    if (!QTest::qWaitFor([&] { return listener.bytesAvailable() > 0; }, 5000)) {
        std::printf("bridge flood: the listener was not greeted\n");
        return;
    }
    listener.readAll();
    const MemoryWatch memory;
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(self, {QStringLiteral("--flood"), QString::number(bridgePort), QString::number(megabytes)});
    const bool clientDone = QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 600000);
    handleSlice(run.channel(), QStringLiteral("12:00:15"), {jt9Line(-5, QStringLiteral("0.1"), 600, QStringLiteral("CQ A1AA AA11"))});
    const bool received = QTest::qWaitFor([&] { return listener.canReadLine(); }, 5000);
    std::printf("bridge flood: %s; client ended: %s; listener got the decode: %s\n", memory.text().constData(),
                clientDone ? "yes" : "no", received ? "yes" : "no");
}

qint64 writeLongList(int entries)
{
    QDir().mkpath(DataPaths::dataFolder());
    QFile file(DataPaths::goodReceivers());
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("[\n");
    for (int i = 0; i < entries; ++i)
        file.write(QStringLiteral("    {\n        \"FrequencyMhz\": 14.074,\n        \"Host\": \"rx%1.example.org\",\n"
                                  "        \"LastDecodeCount\": 12,\n        \"LastDecodeUtc\": \"2026-01-05T14:03:30Z\",\n"
                                  "        \"Port\": 8073\n    }%2\n")
                       .arg(i)
                       .arg(i + 1 < entries ? QStringLiteral(",") : QString())
                       .toUtf8());
    file.write("]\n");
    return file.size();
}

// One recording of a receiver that the list does not hold yet.
void recordNewReceiver(Run &run, const QString &host, const char *what)
{
    ChannelConfig receiver = run.channel().config();
    receiver.host = host;
    const MemoryWatch memory;
    QElapsedTimer timer;
    timer.start();
    run.engine.goodReceivers()->record(receiver, 12);
    std::printf("a receiver not yet in the list, %s: the recording takes %lld ms; %s\n", what, timer.elapsed(),
                memory.text().constData());
}

// The receiver dialog over the list the engine holds: the time from asking
// for it to its being shown, and to its good receivers list dropping down.
void openReceiverDialog(Run &run)
{
    MainWindow window(run.engine);
    QElapsedTimer timer;
    timer.start();
    ReceiverDialog dialog(run.engine, &window);
    dialog.show();
    QCoreApplication::processEvents();
    const qint64 shownMs = timer.elapsed();
    QComboBox *receivers = nullptr;
    for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
        if (box->count() > 1000)
            receivers = box;
    }
    timer.restart();
    if (receivers) {
        receivers->showPopup();
        QCoreApplication::processEvents();
        receivers->hidePopup();
    }
    std::printf("receiver dialog shown in %lld ms, its %d good receivers dropped down in %lld ms; resident %s\n",
                shownMs, receivers ? receivers->count() - 1 : 0, timer.elapsed(),
                qPrintable(residentMemory().text()));
}

void recordAgainstLongList(int entries)
{
    const qint64 size = writeLongList(entries);
    {
        Run run;
        ChannelConfig listed = run.channel().config();
        listed.host = QStringLiteral("rx7.example.org");
        const MemoryWatch memory;
        std::printf("good receivers list of %d entries (%lld MB)\n", entries, size / 1000000);
        for (int slot = 1; slot <= 3; ++slot) {
            QElapsedTimer timer;
            timer.start();
            for (int call = 0; call < 5; ++call)
                run.engine.goodReceivers()->record(listed, 12);
            const ResidentMemory now = residentMemory();
            std::printf("slot %d's five recordings of a listed receiver take %lld ms, resident %s after\n", slot,
                        timer.elapsed(), qPrintable(now.text()));
        }
        std::printf("listed receiver: %s\n", memory.text().constData());
        openReceiverDialog(run);
        recordNewReceiver(run, QStringLiteral("new1.example.org"), "the list already read");
    }
    {
        Run run;
        recordNewReceiver(run, QStringLiteral("new2.example.org"), "in a new run");
    }
    // The later cases' runs would each read it once more.
    QFile::remove(DataPaths::goodReceivers());
}

void floodFromTheReceiver(int frames)
{
    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    SimulatedKiwi kiwi;
    if (!kiwi.listen())
        return;
    Run run;
    pointAt(run.engine, kiwi.port());
    ReceiverChannel &channel = run.channel();
    channel.connectByUserRequest();
    if (!QTest::qWaitFor([&] { return channel.streaming(); }, 10000)) {
        std::printf("receiver flood: no stream\n");
        return;
    }
    // From here on only the flood's frames come, numbered 0 so that they
    // never read as a gap.
    kiwi.stopAudio(QByteArray());
    const QByteArray frame = QByteArray("SND\x10\0\0\0\0\0\0", 10) + QByteArray((1 << 20) - 10, '\x77');
    const MemoryWatch memory;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        const qint64 taken = channel.counters().sndFrames;
        kiwi.sendBinary(frame);
        if (!QTest::qWaitFor([&] { return channel.counters().sndFrames > taken; }, 10000))
            break;
    }
    std::printf("receiver flood: %lld of %d frames of 1 MiB taken in %lld ms; %s; slots still decoding: %s\n",
                channel.counters().sndFrames, frames, timer.elapsed(), memory.text().constData(),
                channel.decoding() ? "yes" : "no");
    kiwi.sendBinary(frame + 'x');
    const bool dropped = QTest::qWaitFor([&] { return !channel.streaming() && channel.atRest(); }, 10000);
    const bool decoded = QTest::qWaitFor([&] { return !channel.decoding(); }, 120000);
    std::printf("receiver flood: one byte more dropped the receiver: %s; %s once %s\n", dropped ? "yes" : "no",
                qPrintable(residentMemory().text()), decoded ? "decoded" : "still decoding");
}

// Seconds of a busy band before the text flood begins: long enough for at
// least one whole slot.
constexpr int quietSeconds = 40;

// The flooding receiver, run as a child so that its work does not count:
// it streams twelve FT8 signals a slot in real time, and floods every client
// with text frames from quietSeconds after the first one came for
// floodSeconds. It prints its port, then runs until it is ended.
int textFloodingReceiver(int floodSeconds, int perSecond)
{
    SimulatedKiwi kiwi;
    const QByteArray band = ft8SlotAudio(busyBand(12));
    if (band.isEmpty() || !kiwi.listen())
        return 1;
    kiwi.audio().addRecording(
        QVector<qint16>(reinterpret_cast<const qint16 *>(band.constData()),
                        reinterpret_cast<const qint16 *>(band.constData()) + band.size() / 2));
    std::printf("%d\n", kiwi.port());
    std::fflush(stdout);
    constexpr int tickMs = 10;
    QElapsedTimer sinceClient;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!sinceClient.isValid() && kiwi.openClients() > 0)
            sinceClient.start();
        const qint64 floodMs = sinceClient.isValid() ? sinceClient.elapsed() - quietSeconds * 1000 : -1;
        if (floodMs >= 0 && floodMs < floodSeconds * 1000)
            for (int i = 0; i < perSecond * tickMs / 1000; ++i)
                kiwi.sendText(QStringLiteral("flood"));
    });
    ticks.start(tickMs);
    return QCoreApplication::exec();
}

struct Moment
{
    qint64 utcMs = 0;
    qint64 cpuMs = 0;
    qint64 textFrames = 0;
    int lines = 0;
};

// The decodes of each slot that lies whole between from and to.
QByteArray decodesBetween(const QList<QPair<qint64, int>> &slots, const Moment &from, const Moment &to)
{
    QStringList counts;
    for (const auto &slot : slots)
        if (slot.first >= from.utcMs && slot.first + 15000 <= to.utcMs)
            counts << QString::number(slot.second);
    return counts.join(QLatin1Char(' ')).toUtf8();
}

double coreShare(const Moment &from, const Moment &to)
{
    return 100.0 * double(to.cpuMs - from.cpuMs) / double(qMax<qint64>(1, to.utcMs - from.utcMs));
}

void textFloodFromTheReceiver(const QString &self, int floodSeconds, int perSecond)
{
    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    QProcess receiver;
    receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    receiver.start(self, {QStringLiteral("--text-flood"), QString::number(floodSeconds), QString::number(perSecond)});
    if (!receiver.waitForReadyRead(60000)) {
        std::printf("text flood: the receiver did not start\n");
        return;
    }
    Run run;
    pointAt(run.engine, quint16(receiver.readLine().trimmed().toUInt()));
    ReceiverChannel &channel = run.channel();
    QList<QPair<qint64, int>> slots;
    QObject::connect(&channel, &ReceiverChannel::slotDecoded,
                     [&slots](qint64 slotStart, const QList<Ft8Decode> &decodes) {
                         slots.append({slotStart, int(decodes.size())});
                     });
    const ActivityCapture activity;
    channel.connectByUserRequest();
    if (!QTest::qWaitFor([&] { return channel.streaming(); }, 10000)) {
        std::printf("text flood: no stream\n");
        return;
    }
    const MemoryWatch memory;
    const auto now = [&] {
        // Text frames are the frames that are neither SND audio nor binary messages.
        const LinkCounters counters = channel.counters();
        return Moment{Clock::nowMs(), cpuMs(), counters.rxFrames - counters.sndFrames - counters.otherFrames,
                      int(activity.lines().size())};
    };
    const Moment quiet = now();
    if (!QTest::qWaitFor([&] { return now().textFrames > 0; }, (quietSeconds + 10) * 1000)) {
        std::printf("text flood: no text frame came\n");
        return;
    }
    const Moment flooded = now();
    QTest::qWait(floodSeconds * 1000);
    const Moment floodEnd = now();
    // One more slot is cut and decoded after the flood, and what the flood
    // held back is told, a minute after the first line held back.
    const qint64 toldMs = flooded.utcMs + Timings::current().link.frameLogSummaryMs + 2000;
    QTest::qWait(int(qMax<qint64>(20000, toldMs - Clock::nowMs())));
    const QStringList lines = activity.lines().mid(flooded.lines, floodEnd.lines - flooded.lines);
    const QStringList summaries = activity.lines().mid(flooded.lines).filter(QStringLiteral("Receiver frames not logged"));
    std::printf("text flood: %lld text frames in %.1f s, %.0f a second; the program used %.1f %% of a core "
                "(%.1f %% before the flood)\n",
                floodEnd.textFrames, (floodEnd.utcMs - flooded.utcMs) / 1000.0,
                floodEnd.textFrames * 1000.0 / qMax<qint64>(1, floodEnd.utcMs - flooded.utcMs),
                coreShare(flooded, floodEnd), coreShare(quiet, flooded));
    std::printf("text flood: %d activity lines during the flood, %d of them text frames; held back, told during "
                "it and after it: %s\n",
                int(lines.size()), int(lines.filter(QStringLiteral("RX text frame ")).size()),
                qPrintable(summaries.join(QLatin1String(" | "))));
    std::printf("text flood: decodes of each slot before the flood: %s; during it: %s\n",
                decodesBetween(slots, quiet, flooded).constData(), decodesBetween(slots, flooded, floodEnd).constData());
    std::printf("text flood: %s\n", memory.text().constData());
    receiver.terminate();
    receiver.waitForFinished(5000);
}

int argument(int argc, char *argv[], int index, int fallback)
{
    return argc > index ? QByteArray(argv[index]).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--flood") == 0) {
        QCoreApplication app(argc, argv);
        return flood(quint16(QByteArray(argv[2]).toUInt()), QByteArray(argv[3]).toLongLong());
    }
    if (argc == 4 && qstrcmp(argv[1], "--text-flood") == 0) {
        QCoreApplication app(argc, argv);
        return textFloodingReceiver(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    }
    TestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment::configureApplication();
    writeProfileWithFreeBridgePort();
    const QString self = QCoreApplication::applicationFilePath();
    floodTheBridge(self, argument(argc, argv, 1, 512));
    recordAgainstLongList(argument(argc, argv, 2, 1000000));
    floodFromTheReceiver(argument(argc, argv, 3, 500));
    textFloodFromTheReceiver(self, argument(argc, argv, 4, 60), argument(argc, argv, 5, 100000));
    return 0;
}
