// Decodes one dense FT8 slot the way the program does (four slices in
// parallel on the shared decoder pool) and the way an installed WSJT-X does (one
// full-band jt9 run), both with their FFT plans kept, and prints wall time,
// CPU time and distinct decodes of each.
//
// Then the same for one FT4 slot of ten signals.
//
//   bench_slot_decode [signals=30] [rounds=3]

#include "benchfigures.h"
#include "core/decode/decodejob.h"
#include "core/decode/decodelines.h"
#include "core/decode/decoderpool.h"
#include "core/decode/slot.h"
#include "core/decode/slotdecodes.h"
#include "support/ft4audio.h"
#include "support/ft8audio.h"
#include "support/realjt9.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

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

// The slot through the program's decoder: its four slices on the shared
// pool, merged as a channel merges them.
Run slotDecode(DecoderQueue &queue, const QString &captureDir, const QByteArray &audio, qint64 slotStart,
               Mode mode = Mode::Ft8)
{
    Run run;
    SlotDecodes passes;
    passes.expect(slotStart, false);
    bool done = false;
    const QMetaObject::Connection delivery = QObject::connect(
        &queue, &DecoderQueue::sliceDecoded, [&](qint64 start, bool early, const QStringList &lines) {
            for (const FinishedPass &pass : passes.addSlice(start, early, parseDecodeLines(lines, mode)).finished) {
                run.decodes = pass.found;
                done = true;
            }
        });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    queue.submit({slotStart, audio, mode, 2, false, captureDir, QString()});
    // Blocks until the pool posts a result; a timed wait would spin and count
    // its own busy loop against the decode.
    while (!done)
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
        lines += decodeSlice(decoder, {slotStart, slice, Mode::Ft8, 2, false, QString(), captureDir, audio});
    run.decodes = mergeSlotDecodes(parseDecodeLines(lines));
    run.wallSeconds = wall.nsecsElapsed() / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuBefore;
    return run;
}

Run fullBandDecode(const QString &folder, const QString &wavPath, Mode mode = Mode::Ft8)
{
    Run run;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    run.decodes = fullBandDecodes(folder, wavPath, mode);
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
    writeWav(wavPath, audio);

    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    DecoderPool pool;
    DecoderQueue queue(&pool);
    const QString captureDir = work.filePath(QStringLiteral("capture"));
    QDir().mkpath(captureDir);
    const qint64 slotStart = 1797508800000; // 2026-12-17 12:00:00 UTC

    // The first run of each plans its FFTs and keeps the plans.
    const Run coldSlot = slotDecode(queue, captureDir, audio, slotStart);
    const Run coldFull = fullBandDecode(work.path(), wavPath);
    QList<Run> slots, fulls, inTurn;
    for (int round = 0; round < rounds; ++round) {
        slots << slotDecode(queue, captureDir, audio, slotStart + (round + 1) * Slot::lengthMs);
        fulls << fullBandDecode(work.path(), wavPath);
        inTurn << slicesInTurn(captureDir, audio, slotStart);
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

    // One FT4 slot: its 7.5 s decoded in the four slices against one
    // full-band run, as for FT8.
    QList<Ft4Signal> ft4;
    for (int i = 0; i < 10; ++i)
        ft4.append({QStringLiteral("CQ K%1FT FN42").arg(QChar('A' + i)), 300.0 + i * 240, -8});
    const QByteArray ft4Audio = ft4SlotAudio(ft4);
    const QString ft4Wav = work.filePath(QStringLiteral("ft4_120007.wav"));
    writeWav(ft4Wav, ft4Audio.left(72576 * 2));
    slotDecode(queue, captureDir, ft4Audio, slotStart + 7500, Mode::Ft4);
    fullBandDecode(work.path(), ft4Wav, Mode::Ft4);
    QList<Run> ft4Slots, ft4Fulls;
    for (int round = 0; round < rounds; ++round) {
        ft4Slots << slotDecode(queue, captureDir, ft4Audio, slotStart + 7500 + (round + 1) * 15000, Mode::Ft4);
        ft4Fulls << fullBandDecode(work.path(), ft4Wav, Mode::Ft4);
    }
    std::printf("FT4, 10 signals:\n");
    print("FT4 slot decode, 4 slices", median(ft4Slots));
    print("FT4 full-band jt9 run", median(ft4Fulls));

    const double wallGoal = cores >= 4 ? 0.6 : 1.0;
    const bool wallMet = wallRatio <= wallGoal;
    const bool cpuMet = cores < 4 || cpuRatio <= 1.6;
    std::printf("goal (%s): wall ratio <= %.1f %s%s, every full-band decode found %s\n",
                cores >= 4 ? "4 or more cores" : "2 cores", wallGoal, wallMet ? "met" : "NOT met",
                cores >= 4 ? (cpuMet ? ", cpu ratio <= 1.6 met" : ", cpu ratio <= 1.6 NOT met") : "",
                missing == 0 ? "met" : "NOT met");
    return 0;
}
