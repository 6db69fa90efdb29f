// What an early FT8 pass finds: jt9 over only the first 41 x 3456 samples of
// a slot (11.808 s, zero-padded to 15 s) against the whole slot, at depths 1,
// 2 and 3, full band and in the program's four slices, with the arguments of
// a listener without a call. Prints the decodes of each, how many messages
// both find, and the wall time of each pass.
//
//   bench_early_decode [signals=25]

#include "core/decode/decodelines.h"
#include "core/decode/jt9rules.h"
#include "core/decode/slot.h"
#include "support/ft8audio.h"
#include "support/realjt9.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int earlySamples = 41 * 3456;

struct Pass
{
    QSet<QString> messages;
    double wallSeconds = 0;
};

// The slot's first 11.808 s and silence after them.
QByteArray earlyPart(const QByteArray &audio)
{
    return audio.left(2 * earlySamples) + QByteArray(audio.size() - 2 * earlySamples, '\0');
}

Pass decodePass(const QString &folder, const QString &wav, int depth, const QList<SliceRange> &ranges)
{
    Pass pass;
    QElapsedTimer wall;
    wall.start();
    QList<Ft8Decode> decodes;
    for (const SliceRange &range : ranges)
        decodes += realJt9Decodes(folder, jt9Arguments({Mode::Ft8, depth, range.low, range.high, QString(), wav}),
                                  Mode::Ft8);
    pass.wallSeconds = wall.nsecsElapsed() / 1e9;
    for (const Ft8Decode &decode : mergeSlotDecodes(decodes))
        pass.messages.insert(decode.messageKey);
    return pass;
}

void compare(const char *name, const QString &folder, const QList<SliceRange> &ranges, int sent)
{
    const QString whole = QDir(folder).filePath(QStringLiteral("260102_120000.wav"));
    const QString early = QDir(folder).filePath(QStringLiteral("260102_120015.wav"));
    for (int depth = 1; depth <= 3; ++depth) {
        const Pass wholePass = decodePass(folder, whole, depth, ranges);
        const Pass earlyPass = decodePass(folder, early, depth, ranges);
        const int both = int((QSet<QString>(wholePass.messages) &= earlyPass.messages).size());
        std::printf("%-26s depth %d  whole %2d/%d (%5.2f s)  early %2d/%d (%5.2f s)  both %2d  early only %2d  "
                    "whole only %2d\n",
                    name, depth, int(wholePass.messages.size()), sent, wholePass.wallSeconds,
                    int(earlyPass.messages.size()), sent, earlyPass.wallSeconds, both,
                    int(earlyPass.messages.size()) - both, int(wholePass.messages.size()) - both);
    }
}

QList<SliceRange> fourSlices()
{
    QList<SliceRange> ranges;
    for (int slice = 0; slice < Slot::sliceCount; ++slice)
        ranges << sliceRange(slice);
    return ranges;
}

// One slot, whole and early, decoded both ways.
bool measure(const char *name, const QList<Ft8Signal> &signals, quint32 noiseSeed)
{
    const QByteArray audio = ft8SlotAudio(signals, noiseSeed);
    if (audio.size() != Slot::byteCount) {
        std::fprintf(stderr, "ft8sim failed\n");
        return false;
    }
    QTemporaryDir folder;
    writeWav(QDir(folder.path()).filePath(QStringLiteral("260102_120000.wav")), audio);
    writeWav(QDir(folder.path()).filePath(QStringLiteral("260102_120015.wav")), earlyPart(audio));
    // The first run in a folder plans its FFTs and keeps the plans there: not
    // a figure of any pass.
    decodePass(folder.path(), QDir(folder.path()).filePath(QStringLiteral("260102_120000.wav")), 1,
               {SliceRange{0, 3000}});
    std::printf("%s: %d signals\n", name, int(signals.size()));
    compare("  full band 0-3000 Hz", folder.path(), {SliceRange{0, 3000}}, signals.size());
    compare("  four slices", folder.path(), fourSlices(), signals.size());
    return true;
}

// Weak signals that start late: their last symbols lie after 11.808 s.
QList<Ft8Signal> lateWeakBand(int count)
{
    QList<Ft8Signal> band = busyBand(count);
    for (Ft8Signal &signal : band) {
        signal.dtSeconds = 2.0;
        signal.snrDb = -20;
    }
    return band;
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    TestEnvironment::configureApplication();
    const int signalCount = app.arguments().value(1, QStringLiteral("25")).toInt();

    std::printf("early: the first %d samples (%.3f s) of the slot, zero-padded to 15 s\n", earlySamples,
                earlySamples / 12000.0);
    if (!measure("dense slot", busyBand(signalCount), 7))
        return 1;
    return measure("late and weak (DT 2.0 s, -20 dB)", lateWeakBand(10), 7) ? 0 : 1;
}
