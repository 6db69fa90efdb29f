// How far slot starts stray from their quarter minutes over a long run on
// receivers whose audio is not exactly 12000 samples/s: once with the slots
// counted by samples from the first boundary, once placed by the receiver's
// true rate and tracked lag. Figures, not a test: run it by hand, with the
// number of simulated hours as its argument (24 by default).

#include "decode/capture.h"
#include "support/manualclock.h"
#include "support/markedaudio.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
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
    KiwiAudioCapture capture;
    capture.captureDir = folder.path();
    Figures figures;
    const auto measure = [&figures](const QByteArray &audio) {
        ++figures.slots;
        double error = 0;
        if (!slotStartErrorMs(audio, &error))
            ++figures.unmarked;
        else
            figures.worstMs = std::max(figures.worstMs, std::abs(error));
    };
    capture.decodeCutSlots = false;
    QObject::connect(&capture, &KiwiAudioCapture::slotCut,
                     [&measure](qint64, const QByteArray &audio) { measure(audio); });
    CountedSlots counted(measure);
    if (placed)
        capture.slotTiming.takeMessage({{QStringLiteral("sample_rate"), QString::number(rate, 'f', 6)}});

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
        if (!capture.armed && !capture.arm())
            qFatal("cannot arm the capture");
        figures.corrections += capture.feedFrame(clock.nowMs(), frame).size();
    }
    figures.seconds = timer.elapsed() / 1000.0;
    return figures;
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
    return 0;
}
