// Several channels of dense FT8 slots through the engine and the real jt9:
// N channels (1, 3 and 8 unless told) on one simulated receiver, each tuned
// to its own band whose every slot holds 25 signals of its own. The program
// clock is the real time from just before a quarter minute, so that the
// first slot comes at once and jt9's seconds count as they would live.
// Prints for each N, with early decodes on and off, each run in a process of
// its own: the time from each slot's audio end to its last decode delivered
// and to its whole pass done (median and worst; an early pass delivers
// before the audio ends), from its start to its first and last decode, the
// decodes a slot against one full-band jt9 run of the channel's audio, the
// CPU time a slot (this process and its jt9 runs), and the resident memory a
// channel adds.
//
//   bench_channels [slots=3] [channels=1,3,8] [early=both|on|off]
//   taskset -c 0-1 bench_channels 2 8     (two cores)
//   taskset -c 0-3 bench_channels 2 8     (four cores)

#include "benchfigures.h"
#include "core/base/clock.h"
#include "core/decode/slot.h"
#include "core/engine/engine.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/ft8audio.h"
#include "support/profilefile.h"
#include "support/realjt9.h"
#include "support/residentmemory.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int signalsPerSlot = 25;
// The FT8 dial frequencies of eight bands, one a channel.
constexpr double dialKhz[] = {1840, 3573, 7074, 10136, 14074, 18100, 21074, 28074};

// Channel c's own 25 signals, spread over the band as busyBand spreads its own.
QList<Ft8Signal> channelBand(int channel)
{
    QList<Ft8Signal> band = busyBand(signalsPerSlot * (channel + 1)).mid(signalsPerSlot * channel);
    const QList<Ft8Signal> layout = busyBand(signalsPerSlot);
    for (int i = 0; i < band.size(); ++i) {
        band[i].frequencyHz = layout.at(i).frequencyHz;
        band[i].dtSeconds = layout.at(i).dtSeconds;
        band[i].snrDb = layout.at(i).snrDb;
    }
    return band;
}

// What one channel delivered for one slot, in program time.
struct SlotDelivery
{
    qint64 firstMs = -1;
    qint64 lastMs = -1;
    // When the channel had no pass of it left out for decoding.
    qint64 doneMs = -1;
    QSet<QString> messages;
};

// Each slot of each channel, from its audio end or its start, in ms.
struct Figures
{
    QList<qint64> endToLastMs;
    QList<qint64> endToDoneMs;
    QList<qint64> startToFirstMs;
    QList<qint64> startToLastMs;
    // What the channels found, as a count a slot and slot by slot.
    double decodesPerSlot = 0;
    QStringList slotDecodes;
    int missingSlots = 0;
    // This process and its jt9 runs, and what the run added to it.
    double cpuPerSlot = 0;
    qint64 kibPerChannel = 0;
};

qint64 median(QList<qint64> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

qint64 worst(const QList<qint64> &values)
{
    return values.isEmpty() ? -1 : *std::max_element(values.cbegin(), values.cend());
}

// One full-band jt9 run over each channel's slot audio: what an installed
// WSJT-X finds in it.
double fullBandDecodes(const QList<QByteArray> &audio)
{
    QTemporaryDir folder;
    int found = 0;
    for (int channel = 0; channel < audio.size(); ++channel) {
        const QString wav = QDir(folder.path()).filePath(QStringLiteral("channel%1.wav").arg(channel));
        writeWav(wav, audio.at(channel));
        found += int(fullBandDecodes(folder.path(), wav).size());
    }
    return double(found) / audio.size();
}

class ChannelsRun
{
public:
    ChannelsRun(int channels, bool early, const QList<QByteArray> &audio)
        : channelCount(channels)
    {
        for (int channel = 0; channel < channels; ++channel)
            kiwi.tunedAudio(dialKhz[channel]).addRecording(slotSamplesOf(audio.at(channel)));
        kiwi.setChannelLimit(channels);
        kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
        QString failure;
        if (!kiwi.listen() || !engine.start(StartOptions(), &failure))
            qFatal("no receiver or no engine: %s", qPrintable(failure));
        QList<ChannelConfig> configs;
        for (int channel = 0; channel < channels; ++channel)
            configs << ChannelConfig{QStringLiteral("127.0.0.1"), kiwi.port(), dialKhz[channel] / 1000.0, Mode::Ft8,
                                     QString(), true};
        engine.setChannels(configs);
        DecodeSettings settings = engine.decodeSettings();
        settings.earlyDecodes = early;
        settings.captureFolder = work.filePath(QStringLiteral("capture"));
        engine.setDecodeSettings(settings);
        const QList<ReceiverChannel *> list = engine.channels();
        for (int channel = 0; channel < list.size(); ++channel)
            QObject::connect(list.at(channel), &ReceiverChannel::sliceDecoded,
                             [this, channel](qint64 slotStartMs, const QList<Ft8Decode> &decodes) {
                                 take(channel, slotStartMs, decodes);
                             });
        for (int channel = 0; channel < list.size(); ++channel)
            QObject::connect(list.at(channel), &ReceiverChannel::decodingChanged, [this, channel](bool decoding) {
                // Nothing is out for decoding: every slot whose audio has
                // ended is done.
                const qint64 now = Clock::nowMs();
                for (int slot = 0; !decoding && slot < measuredSlots; ++slot) {
                    SlotDelivery &delivery = deliveries[{channel, firstSlotMs + slot * Slot::lengthMs}];
                    if (firstSlotMs + (slot + 1) * Slot::lengthMs <= now && delivery.doneMs < 0)
                        delivery.doneMs = now;
                }
            });
    }

    Figures measure(int slots)
    {
        const qint64 baseKib = residentKib();
        engine.connectChannels(true);
        if (!QTest::qWaitFor([this] { return engine.connectedChannels() == channelCount; }, 20000))
            qFatal("only %d of %d channels stream", engine.connectedChannels(), channelCount);
        // The first slot every channel cuts whole.
        firstSlotMs = (Clock::nowMs() + 2500) / Slot::lengthMs * Slot::lengthMs + Slot::lengthMs;
        measuredSlots = slots;
        const qint64 lastEndMs = firstSlotMs + slots * Slot::lengthMs;
        const double cpuBefore = cpuSeconds();
        const bool all = QTest::qWaitFor([&] { return allDelivered(firstSlotMs, slots); },
                                         int(lastEndMs - Clock::nowMs()) + 60000);
        // The slowest channel's last records may come after the others'.
        QTest::qWait(all ? 1500 : 0);
        Figures figures;
        figures.cpuPerSlot = (cpuSeconds() - cpuBefore) / slots;
        figures.kibPerChannel = (residentKib() - baseKib) / channelCount;
        int decodes = 0;
        for (int channel = 0; channel < channelCount; ++channel) {
            for (int slot = 0; slot < slots; ++slot) {
                const qint64 startMs = firstSlotMs + slot * Slot::lengthMs;
                const SlotDelivery delivery = deliveries.value({channel, startMs});
                if (delivery.lastMs < 0) {
                    ++figures.missingSlots;
                    continue;
                }
                figures.endToLastMs << delivery.lastMs - (startMs + Slot::lengthMs);
                figures.endToDoneMs << delivery.doneMs - (startMs + Slot::lengthMs);
                figures.startToFirstMs << delivery.firstMs - startMs;
                figures.startToLastMs << delivery.lastMs - startMs;
                decodes += delivery.messages.size();
                figures.slotDecodes << QString::number(delivery.messages.size());
            }
        }
        figures.decodesPerSlot = double(decodes) / (channelCount * slots);
        engine.disconnectChannels(false);
        return figures;
    }

private:
    static QVector<qint16> slotSamplesOf(const QByteArray &audio)
    {
        const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
        return QVector<qint16>(samples, samples + audio.size() / 2);
    }

    void take(int channel, qint64 slotStartMs, const QList<Ft8Decode> &decodes)
    {
        SlotDelivery &delivery = deliveries[{channel, slotStartMs}];
        const qint64 now = Clock::nowMs();
        if (delivery.firstMs < 0)
            delivery.firstMs = now;
        delivery.lastMs = now;
        for (const Ft8Decode &decode : decodes)
            delivery.messages.insert(decode.messageKey);
    }

    bool allDelivered(qint64 firstSlotMs, int slots) const
    {
        if (Clock::nowMs() < firstSlotMs + slots * Slot::lengthMs)
            return false;
        for (int channel = 0; channel < channelCount; ++channel)
            for (int slot = 0; slot < slots; ++slot)
                if (deliveries.value({channel, firstSlotMs + slot * Slot::lengthMs}).doneMs < 0)
                    return false;
        return std::none_of(engine.channels().cbegin(), engine.channels().cend(),
                            [](const ReceiverChannel *channel) { return channel->decoding(); });
    }

    int channelCount;
    qint64 firstSlotMs = 0;
    int measuredSlots = 0;
    QTemporaryDir work;
    SimulatedKiwi kiwi;
    Engine engine;
    QHash<QPair<int, qint64>, SlotDelivery> deliveries;
};

void print(int channels, bool early, const Figures &figures, double fullBand)
{
    std::printf("%d channel(s), early decodes %-3s  audio end to last decode: median %5lld ms, worst %5lld ms "
                "(to the whole pass done: median %5lld ms, worst %5lld ms)\n",
                channels, early ? "on" : "off", median(figures.endToLastMs), worst(figures.endToLastMs),
                median(figures.endToDoneMs), worst(figures.endToDoneMs));
    std::printf("    slot start to first decode: median %5lld ms, worst %5lld ms; to last: median %5lld ms, "
                "worst %5lld ms\n",
                median(figures.startToFirstMs), worst(figures.startToFirstMs), median(figures.startToLastMs),
                worst(figures.startToLastMs));
    std::printf("    decodes of each channel's slots: %s\n", qPrintable(figures.slotDecodes.join(' ')));
    std::printf("    decodes a slot %.1f of %d (full-band jt9 run: %.1f);  cpu %.2f s a slot of all channels;  "
                "resident %lld KiB a channel%s\n",
                figures.decodesPerSlot, signalsPerSlot, fullBand, figures.cpuPerSlot, figures.kibPerChannel,
                figures.missingSlots ? qPrintable(QStringLiteral("; %1 slot(s) without decodes")
                                                      .arg(figures.missingSlots))
                                     : "");
    std::fflush(stdout);
}

// One run of channels with early decodes on or off, in this process.
int runOne(int channels, bool early, int slots)
{
    QList<QByteArray> audio;
    for (int channel = 0; channel < channels; ++channel) {
        audio << ft8SlotAudio(channelBand(channel), quint32(channel + 1));
        if (audio.last().size() != Slot::byteCount)
            qFatal("ft8sim failed");
    }
    const double fullBand = fullBandDecodes(audio);
    writeProfileWithFreeBridgePort();
    // The program clock is real time from 4 s before a quarter minute.
    const qint64 startMs = 1797508800000 - 4000; // 2026-12-17 12:00:00 UTC
    QElapsedTimer real;
    real.start();
    Clock::setSource([&real, startMs] { return startMs + real.elapsed(); });
    Figures figures;
    {
        ChannelsRun run(channels, early, audio);
        figures = run.measure(slots);
    }
    Clock::setSource({});
    print(channels, early, figures, fullBand);
    return 0;
}

} // namespace


int main(int argc, char *argv[])
{
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    TestEnvironment::configureApplication();
    // Activity lines of eight channels would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtInfoMsg || qEnvironmentVariableIsSet("BENCH_ACTIVITY"))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--run"))
        return runOne(args.value(2).toInt(), args.value(3) == QLatin1String("on"), args.value(4).toInt());
    const int slots = qMax(1, args.value(1, QStringLiteral("3")).toInt());
    QList<int> counts;
    for (const QString &count : args.value(2, QStringLiteral("1,3,8")).split(QLatin1Char(',')))
        counts << qBound(1, count.toInt(), int(std::size(dialKhz)));
    const QString earlyArg = args.value(3, QStringLiteral("both"));
    QStringList earlyModes;
    if (earlyArg != QLatin1String("off"))
        earlyModes << QStringLiteral("on");
    if (earlyArg != QLatin1String("on"))
        earlyModes << QStringLiteral("off");
    std::printf("%d slot(s) a run, %d signals a channel's slot, %d usable cores; "
                "run under taskset -c 0-1 or 0-3 for two or four cores\n",
                slots, signalsPerSlot, usableCores());
    std::fflush(stdout);
    // Each run in a process of its own: its memory is its own, and no run
    // sees what the one before left.
    for (const int channels : counts) {
        for (const QString &early : earlyModes) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--run"), QString::number(channels), early, QString::number(slots)});
            if (!run.waitForFinished(-1) || run.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}
