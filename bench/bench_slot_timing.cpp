// How far slot starts stray from their quarter minutes over a long run on
// receivers whose audio is not exactly 12000 samples/s: once with the slots
// counted by samples from the first boundary, once placed by the receiver's
// true rate and tracked lag. Figures, not a test: run it by hand, with the
// number of simulated hours as its argument (24 by default).
//
// Then the delay correction, fed with the decodes of every slot the capture
// cuts: their DTs are how late the slot's mark lies in it, scattered at
// random and printed in jt9's 0.1 s steps, and they arrive before the
// boundary after the next, as jt9's do. For each receiver: the slot from
// which every slot is cut on time (counted from the first slot decoded),
// each change of the correction, and the worst slot once settled.

#include "core/decode/slotcapture.h"
#include "support/manualclock.h"
#include "support/markedaudio.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

struct Figures
{
    int slots = 0;
    int unmarked = 0;
    double worstMs = 0;
    int corrections = 0;
    double seconds = 0;
};

Figures run(double rate, double hours, bool placed)
{
    const qint64 startMs = QDateTime(QDate(2025, 3, 1), QTime(0, 0, 7, 300), Qt::UTC).toMSecsSinceEpoch();
    ManualClock clock(startMs);
    QTemporaryDir folder;
    SlotCapture capture;
    capture.setFolder(folder.path());
    Figures figures;
    const auto measure = [&figures](const QByteArray &audio) {
        ++figures.slots;
        double error = 0;
        if (!slotStartErrorMs(audio, &error))
            ++figures.unmarked;
        else
            figures.worstMs = std::max(figures.worstMs, std::abs(error));
    };
    QObject::connect(&capture, &SlotCapture::slotCut,
                     [&measure](qint64, const QByteArray &audio) { measure(audio); });
    CountedSlots counted(measure);
    if (placed)
        capture.takeReceiverMessage({{QStringLiteral("sample_rate"), QString::number(rate, 'f', 6)}});

    MarkedReceiver receiver(rate, startMs);
    const qint64 endMs = startMs + qint64(hours * 3600000);
    QElapsedTimer timer;
    timer.start();
    while (clock.nowMs() < endMs) {
        const QVector<qint16> frame = receiver.nextFrame();
        clock.set(receiver.arrivalMs());
        if (!placed) {
            counted.take(clock.nowMs(), frame);
            continue;
        }
        if (!capture.armed() && !capture.arm())
            qFatal("cannot arm the capture");
        figures.corrections += capture.feedFrame(clock.nowMs(), frame).size();
    }
    figures.seconds = timer.elapsed() / 1000.0;
    return figures;
}

// A receiver of the true rate whose audio runs late by lateSeconds, heard
// for hours, with decodesPerSlot decodes a slot whose DT scatters by up to
// scatterSeconds.
struct DelayCase
{
    const char *name;
    double rate;
    double lateSeconds;
    double scatterSeconds;
    int decodesPerSlot;
    double hours;
};

struct DelayFigures
{
    int slots = 0;
    // The first slot from which every slot starts within 0.1 s of its
    // mark, or -1.
    int settledSlot = -1;
    // Each change as the first slot cut under it and its value in ms.
    QStringList changes;
    double worstSettledMs = 0;
};

DelayFigures runDelay(const DelayCase &c)
{
    const qint64 startMs = QDateTime(QDate(2025, 3, 1), QTime(0, 0, 7, 300), Qt::UTC).toMSecsSinceEpoch();
    ManualClock clock(startMs);
    QTemporaryDir folder;
    SlotCapture capture;
    capture.setFolder(folder.path());
    capture.takeReceiverMessage({{QStringLiteral("sample_rate"), QString::number(c.rate, 'f', 6)}});
    QRandomGenerator scatter(1234);
    DelayFigures figures;
    QList<double> errorsMs;
    int correctionMs = 0;
    QVector<double> decodedDts;
    qint64 decodedSlotMs = -1;
    QObject::connect(&capture, &SlotCapture::slotCut, [&](qint64 slotStartMs, const QByteArray &audio) {
        // The slot before's decodes are in; the boundary after this slot
        // settles the correction.
        if (decodedSlotMs >= 0)
            capture.addSlotDts(decodedSlotMs, decodedDts);
        double errorMs = 0;
        if (!slotStartErrorMs(audio, &errorMs))
            qFatal("slot %d holds no mark", figures.slots);
        if (capture.timing().delay.correctionMs() != correctionMs || figures.slots == 0) {
            correctionMs = capture.timing().delay.correctionMs();
            if (figures.slots > 0)
                figures.changes << QStringLiteral("slot %1: %2 ms").arg(figures.slots).arg(correctionMs);
        }
        errorsMs << errorMs;
        // A slot that starts early holds its transmissions late.
        decodedDts.clear();
        for (int i = 0; i < c.decodesPerSlot; ++i) {
            const double dt = -errorMs / 1000.0 + (scatter.generateDouble() * 2.0 - 1.0) * c.scatterSeconds;
            decodedDts << std::round(dt * 10.0) / 10.0;
        }
        decodedSlotMs = slotStartMs;
        ++figures.slots;
    });
    MarkedReceiver receiver(c.rate, startMs, 0, qint64(c.lateSeconds * 1000));
    const qint64 endMs = startMs + qint64(c.hours * 3600000);
    while (clock.nowMs() < endMs) {
        const QVector<qint16> frame = receiver.nextFrame();
        clock.set(receiver.arrivalMs());
        if (!capture.armed() && !capture.arm())
            qFatal("cannot arm the capture");
        capture.feedFrame(clock.nowMs(), frame);
    }
    for (int slot = errorsMs.size() - 1; slot >= 0 && std::abs(errorsMs.at(slot)) <= 100; --slot)
        figures.settledSlot = slot;
    for (int slot = qMax(0, figures.settledSlot); slot < errorsMs.size(); ++slot)
        figures.worstSettledMs = std::max(figures.worstSettledMs, std::abs(errorsMs.at(slot)));
    return figures;
}

void delayCorrections(QTextStream &out)
{
    const DelayCase cases[] = {
        {"1.5 s behind, 12 decodes a slot", 12000.0, 1.5, 0.05, 12, 0.25},
        {"1.5 s behind, 6 decodes a slot", 12000.0, 1.5, 0.05, 6, 0.25},
        {"1.5 s behind at 12001.188 samples/s", 12001.188, 1.5, 0.05, 12, 0.25},
        {"2.4 s behind, 12 decodes a slot", 12000.0, 2.4, 0.05, 12, 0.25},
        {"steady, scattered 0.05 s", 12000.0, 0.0, 0.05, 12, 1.0},
        {"steady at 11999.028 samples/s", 11999.028, 0.0, 0.05, 12, 1.0},
        {"0.08 s late, scattered 0.05 s", 12000.0, 0.08, 0.05, 12, 1.0},
    };
    out << QStringLiteral("\ndelay correction, the first slot decoded being slot 0; "
                          "network jitter up to 400 ms\n");
    for (const DelayCase &c : cases) {
        const DelayFigures figures = runDelay(c);
        out << QStringLiteral("%1 (%2 h, %3 slots): on time from slot %4; %5 change(s)%6; worst slot once settled "
                              "%7 ms\n")
                   .arg(QLatin1String(c.name))
                   .arg(c.hours)
                   .arg(figures.slots)
                   .arg(figures.settledSlot)
                   .arg(figures.changes.size())
                   .arg(figures.changes.isEmpty() ? QString() : QStringLiteral(" (") + figures.changes.join(", ") + ")")
                   .arg(figures.worstSettledMs, 0, 'f', 1);
        out.flush();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double hours = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 24.0;
    QTextStream out(stdout);
    out << QStringLiteral("%1 simulated hours per run; network jitter up to 400 ms\n").arg(hours);
    out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
               .arg(QStringLiteral("true rate"), 10)
               .arg(QStringLiteral("slots"), 6)
               .arg(QStringLiteral("counted: worst"), 26)
               .arg(QStringLiteral("placed: worst"), 14)
               .arg(QStringLiteral("corrections"), 11)
               .arg(QStringLiteral("run time"), 18);
    for (const double rate : {11999.028, 12001.188, 20251.094}) {
        const Figures counted = run(rate, hours, false);
        const Figures placed = run(rate, hours, true);
        out << QStringLiteral("%1  %2  %3 ms (%4 unmarked)  %5 ms  %6  %7 s / %8 s\n")
                   .arg(rate, 10, 'f', 3)
                   .arg(placed.slots, 6)
                   .arg(counted.worstMs, 9, 'f', 1)
                   .arg(counted.unmarked, 5)
                   .arg(placed.worstMs, 8, 'f', 1)
                   .arg(placed.corrections, 11)
                   .arg(counted.seconds, 6, 'f', 1)
                   .arg(placed.seconds, 6, 'f', 1);
        out.flush();
    }
    delayCorrections(out);
    return 0;
}
