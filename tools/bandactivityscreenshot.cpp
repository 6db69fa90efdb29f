// Grabs the Band Activity window after five FT8 periods of the simulated
// band went from a simulated receiver through the real frame path, the
// capture and jt9, for the README's picture.

#include "core/base/clock.h"
#include "core/decode/slot.h"
#include "core/engine/engine.h"
#include "gui/bandactivitywindow.h"
#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/sampleband.h"
#include "support/simulatedstream.h"
#include "screenshotapplication.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 2026-12-17 14:30:00 UTC.
constexpr qint64 firstSlotMs = 1797517800000;

// The slot's recording: the loop plays its recordings in turn, one per
// quarter minute since the epoch.
void addSampleBand(SimulatedKiwi &kiwi)
{
    const int periods = sampleBandPeriods().size();
    const int firstRecording = int((firstSlotMs / Slot::lengthMs) % periods);
    for (int i = 0; i < periods; ++i) {
        const QByteArray audio = sampleBandAudio((i - firstRecording + periods) % periods);
        const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
        kiwi.audio().addRecording(QVector<qint16>(samples, samples + audio.size() / 2));
    }
}

// jt9 takes real seconds; the program's clock waits for it.
bool waitForDecoding(const ReceiverChannel &channel)
{
    QDeadlineTimer deadline(120000);
    while (channel.decoding()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: band-activity-screenshot OUTPUT.png\n");
        return 2;
    }
    ScreenshotApplication application(argc, argv);

    // A slot ahead, so the window is full of band when it is grabbed.
    qint64 clockMs = firstSlotMs - Slot::lengthMs - 4000;
    Clock::setSource([&clockMs] { return clockMs; });
    SimulatedKiwi kiwi;
    addSampleBand(kiwi);
    if (kiwi.audio().recordings() != sampleBandPeriods().size()) {
        std::fprintf(stderr, "ft8sim failed\n");
        return 1;
    }
    QTemporaryDir work;
    Engine engine;
    QString failure;
    if (!engine.start(StartOptions(), &failure)) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    MainWindow window(engine);
    window.showBandActivity();
    auto *bandActivity = window.findChild<BandActivityWindow *>();
    bandActivity->resize(960, 600);
    if (!connectOnProgramClock(engine, kiwi, work.filePath(QStringLiteral("capture")))) {
        std::fprintf(stderr, "the simulated receiver did not answer\n");
        return 1;
    }
    const ReceiverChannel &channel = *engine.channels().first();
    const qint64 endMs = firstSlotMs + 4 * Slot::lengthMs + 6000;
    while (clockMs < endMs) {
        if (!runStreamUntil(kiwi, channel, clockMs, clockMs + 1000) || !waitForDecoding(channel)) {
            std::fprintf(stderr, "the stream or jt9 stopped\n");
            return 1;
        }
    }
    return bandActivity->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
