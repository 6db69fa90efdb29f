// Decodes one dense FT8 slot the way the program does (four slices in
// parallel on the capture's pool) and the way an installed WSJT-X does (one
// full-band jt9 run), both with their FFT plans kept, and prints wall time,
// CPU time and distinct decodes of each.
//
//   bench_slot_decode [signals=30] [rounds=3]

#include "core/decode/capture.h"
#include "core/decode/decodejob.h"
#include "core/decode/decodelines.h"
#include "core/decode/slot.h"
#include "support/ft8audio.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>

namespace {

const QString jt9 = QStringLiteral("/usr/bin/jt9");

// The cores this process may run on (taskset narrows them).
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : QThread::idealThreadCount();
}

// CPU seconds of this process and of its finished children.
double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
                 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct Run
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    QList<Ft8Decode> decodes;
};

QSet<QString> messageKeys(const QList<Ft8Decode> &decodes)
{
    QSet<QString> keys;
    for (const Ft8Decode &decode : validDecodes(decodes))
        keys.insert(decode.messageKey);
    return keys;
}

Run slotDecode(KiwiAudioCapture &capture, const QByteArray &audio, qint64 slotStart)
{
    Run run;
    bool done = false;
    const QMetaObject::Connection delivery = QObject::connect(
        &capture, &KiwiAudioCapture::slotDecoded, [&](qint64, const QList<Ft8Decode> &decodes) {
            run.decodes = decodes;
            done = true;
        });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    capture.queueDecodeSlices(slotStart, audio);
    // Blocks until the pool posts a result; a timed wait would spin and count
    // its own busy loop against the decode.
    while (!done && capture.slotOrder.contains(slotStart))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.wallSeconds = wall.nsecsElapsed() / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuBefore;
    QObject::disconnect(delivery);
    return run;
}

// The four slices one after another: the same work without the parallel
// runs competing for caches and memory, to tell the two costs apart.
Run slicesInTurn(const QString &captureDir, const QByteArray &audio, qint64 slotStart)
{
    Run run;
    const Jt9Setup decoder = Jt9Setup::fromProcess();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QStringList lines;
    for (int slice = 0; slice < Slot::sliceCount; ++slice)
        lines += decodeSlice(decoder, slotStart, slice, sliceRange(slice), 2, captureDir, audio);
    run.decodes = mergeSlotDecodes(parseDecodeLines(lines));
    run.wallSeconds = wall.nsecsElapsed() / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuBefore;
    return run;
}

// One jt9 over the whole band in a folder that keeps its plans between runs.
Run fullBandDecode(const QString &folder, const QString &wavPath)
{
    Run run;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(jt9, {QStringLiteral("--ft8"), QStringLiteral("-d"), QStringLiteral("2"), QStringLiteral("-L"),
                        QStringLiteral("0"), QStringLiteral("-H"), QStringLiteral("3000"), wavPath});
    process.waitForFinished(120000);
    run.decodes = mergeSlotDecodes(parseDecodeLines(decodeOutputLines(process.readAllStandardOutput())));
    run.wallSeconds = wall.nsecsElapsed() / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuBefore;
    return run;
}

Run median(QList<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.wallSeconds < b.wallSeconds; });
    return runs[runs.size() / 2];
}

// The least wall and CPU time of the rounds: what is left when other work on
// the machine got in the way least.
Run best(const QList<Run> &runs)
{
    Run least = runs.first();
    for (const Run &run : runs) {
        least.wallSeconds = qMin(least.wallSeconds, run.wallSeconds);
        least.cpuSeconds = qMin(least.cpuSeconds, run.cpuSeconds);
    }
    return least;
}

void print(const char *name, const Run &run)
{
    std::printf("%-28s wall %6.2f s   cpu %6.2f s   decodes %3d\n", name, run.wallSeconds, run.cpuSeconds,
                int(run.decodes.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    TestEnvironment::configureApplication();
    const QStringList args = app.arguments();
    const int signalCount = args.size() > 1 ? args[1].toInt() : 30;
    const int rounds = qMax(1, args.size() > 2 ? args[2].toInt() : 3);

    const QByteArray audio = ft8SlotAudio(busyBand(signalCount), 7);
    if (audio.size() != Slot::byteCount) {
        std::fprintf(stderr, "ft8sim failed\n");
        return 1;
    }
    QTemporaryDir work;
    const QString wavPath = work.filePath(QStringLiteral("slot.wav"));
    QFile wav(wavPath);
    if (!wav.open(QIODevice::WriteOnly) || wav.write(wavHeader(Slot::byteCount) + audio) != 44 + Slot::byteCount)
        return 1;
    wav.close();

    qputenv("TORV_JT9_PATH", jt9.toLocal8Bit());
    KiwiAudioCapture capture;
    capture.captureDir = work.filePath(QStringLiteral("capture"));
    const qint64 slotStart = 1797508800000; // 2026-12-17 12:00:00 UTC

    // The first run of each plans its FFTs and keeps the plans.
    const Run coldSlot = slotDecode(capture, audio, slotStart);
    const Run coldFull = fullBandDecode(work.path(), wavPath);
    QList<Run> slots, fulls, inTurn;
    for (int round = 0; round < rounds; ++round) {
        slots << slotDecode(capture, audio, slotStart + (round + 1) * Slot::lengthMs);
        fulls << fullBandDecode(work.path(), wavPath);
        inTurn << slicesInTurn(capture.captureDir, audio, slotStart);
    }
    const Run slot = median(slots);
    const Run full = median(fulls);

    const int cores = usableCores();
    std::printf("%d signals, %d cores, depth 2, median of %d rounds\n", signalCount, cores, rounds);
    print("first slot decode (cold)", coldSlot);
    print("first full-band run (cold)", coldFull);
    print("slot decode, 4 slices", slot);
    print("full-band jt9 run", full);
    print("4 slices one after another", median(inTurn));
    const double wallRatio = slot.wallSeconds / full.wallSeconds;
    const double cpuRatio = slot.cpuSeconds / full.cpuSeconds;
    std::printf("slot decode against full band: wall ratio %.2f   cpu ratio %.2f (medians)\n", wallRatio, cpuRatio);
    std::printf("                               wall ratio %.2f   cpu ratio %.2f (best rounds)\n",
                best(slots).wallSeconds / best(fulls).wallSeconds, best(slots).cpuSeconds / best(fulls).cpuSeconds);

    const QSet<QString> slotKeys = messageKeys(slot.decodes);
    int missing = 0;
    for (const QString &key : messageKeys(full.decodes)) {
        if (!slotKeys.contains(key)) {
            std::printf("missed by the slot decode: %s\n", qPrintable(key));
            ++missing;
        }
    }
    std::printf("full-band decodes missed by the slot decode: %d\n", missing);

    const double wallGoal = cores >= 4 ? 0.6 : 1.0;
    const bool wallMet = wallRatio <= wallGoal;
    const bool cpuMet = cores < 4 || cpuRatio <= 1.6;
    std::printf("goal (%s): wall ratio <= %.1f %s%s, every full-band decode found %s\n",
                cores >= 4 ? "4 or more cores" : "2 cores", wallGoal, wallMet ? "met" : "NOT met",
                cores >= 4 ? (cpuMet ? ", cpu ratio <= 1.6 met" : ", cpu ratio <= 1.6 NOT met") : "",
                missing == 0 ? "met" : "NOT met");
    return 0;
}
