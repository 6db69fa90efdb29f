// The cost of Band Activity per SND frame (2048 samples, about 5.9 frames a
// second), measured as the window meets it: the spectrum, the noise floor
// and the colouring of the new line, then the repaint of the whole window at
// its usual size with a full history, slot boundaries and fifteen decode
// labels a slot. Prints the cost of opening the window (the transform is
// planned then), the cost of each per frame and the share of one core they
// take together. Figures, not a test: run it by hand.

#include "gui/bandactivityview.h"
#include "core/decode/slot.h"
#include "core/decode/slotalignment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

namespace {

constexpr int frames = 3000;
constexpr double frameMs = 1000.0 * WaterfallSpectrum::lineSamples / Slot::sampleRate;
// 2026-12-18 10:15:00 UTC.
constexpr qint64 startMs = 1797588900000;

// A band of noise with a few FT8-like tones that step every 160 ms.
QVector<qint16> bandFrame(QRandomGenerator &random, int frame)
{
    QVector<qint16> samples(WaterfallSpectrum::lineSamples);
    for (int i = 0; i < samples.size(); ++i) {
        const double t = (frame * samples.size() + i) / double(Slot::sampleRate);
        double value = random.bounded(-800, 800);
        for (int signal = 0; signal < 15; ++signal) {
            const double hz = 300 + 170 * signal + 6.25 * (int(t / 0.16) * (signal + 3) % 8);
            value += 600 * std::sin(2 * M_PI * hz * t);
        }
        samples[i] = qint16(qBound(-32767.0, value, 32767.0));
    }
    return samples;
}

QList<WaterfallDecode> slotDecodes()
{
    QList<WaterfallDecode> decodes;
    for (int signal = 0; signal < 15; ++signal)
        decodes.append({300 + 170 * signal, QStringLiteral("K%1ABC").arg(signal),
                        QStringLiteral("101500 -12  0.1 %1 ~  CQ K%2ABC FN42").arg(300 + 170 * signal).arg(signal),
                        QStringLiteral("CQ K%1ABC FN42").arg(signal), signal == 4});
    return decodes;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QRandomGenerator random(1);
    QVector<QVector<qint16>> audio;
    for (int frame = 0; frame < 64; ++frame)
        audio << bandFrame(random, frame);

    QElapsedTimer opening;
    opening.start();
    BandActivityView view;
    const double openingMs = opening.nsecsElapsed() / 1e6;
    view.resize(view.sizeHint());
    QImage screen(view.size(), QImage::Format_RGB32);

    QElapsedTimer timer;
    qint64 computeNs = 0;
    qint64 paintNs = 0;
    qint64 lastSlot = startMs;
    for (int frame = 0; frame < frames; ++frame) {
        const qint64 nowMs = startMs + qint64(frame * frameMs);
        const qint64 firstIndex = qint64(frame) * WaterfallSpectrum::lineSamples;
        timer.start();
        view.addAudio(audio.at(frame % audio.size()),
                      [firstIndex](int offset) { return SlotAlignment::timeOf(startMs, firstIndex + offset); });
        computeNs += timer.nsecsElapsed();
        if (nowMs - lastSlot >= Slot::lengthMs + 2000) {
            view.addDecodes(lastSlot, slotDecodes());
            lastSlot += Slot::lengthMs;
        }
        timer.start();
        view.render(&screen);
        paintNs += timer.nsecsElapsed();
    }

    const double framesPerSecond = 1000.0 / frameMs;
    const double computeUs = computeNs / 1000.0 / frames;
    const double paintUs = paintNs / 1000.0 / frames;
    QTextStream out(stdout);
    out << "Band Activity, " << frames << " frames of 2048 samples, window " << view.width() << " x "
        << view.height() << ", " << view.history().lineCount() << " lines kept\n";
    out << QStringLiteral("  opening (the transform planned): %1 ms\n").arg(openingMs, 0, 'f', 1);
    out << QStringLiteral("  spectrum and line: %1 us per frame\n").arg(computeUs, 0, 'f', 1);
    out << QStringLiteral("  repaint:           %1 us per frame\n").arg(paintUs, 0, 'f', 1);
    out << QStringLiteral("  share of one core: %1 % at %2 frames/s (goal: under 1 %)\n")
               .arg((computeUs + paintUs) * framesPerSecond / 1e4, 0, 'f', 2)
               .arg(framesPerSecond, 0, 'f', 2);
    return 0;
}
