// Grabs the main window after three FT8 periods of simulated band activity
// went through the real capture and jt9, for the README's picture.

#include "core/engine/engine.h"
#include "core/decode/slot.h"
#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/manualclock.h"
#include "support/sampleband.h"
#include "support/simulatedstream.h"
#include "support/slotfeed.h"
#include "screenshotapplication.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 2026-12-17 14:30:00 UTC.
constexpr qint64 firstSlotMs = 1797517800000;

bool waitForRows(const MainWindow &window, int rows)
{
    QDeadlineTimer deadline(120000);
    while (window.shownRows().size() < rows && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    return window.shownRows().size() >= rows;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode-screenshot OUTPUT.png\n");
        return 2;
    }
    ScreenshotApplication application(argc, argv);

    Engine engine;
    QString failure;
    if (!engine.start(StartOptions(), &failure)) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    ReceiverChannel &channel = *engine.channels().first();
    MainWindow window(engine);
    window.show();

    // Connected to a simulated receiver that sends nothing unless pumped, so
    // the status line shows a session that counts the decodes.
    ManualClock clock(firstSlotMs);
    SimulatedKiwi kiwi;
    QTemporaryDir work;
    if (!connectOnProgramClock(engine, kiwi, work.filePath(QStringLiteral("capture")))) {
        std::fprintf(stderr, "the simulated receiver did not answer\n");
        return 1;
    }
    int expectedRows = 0;
    const QList<QList<Ft8Signal>> &periods = sampleBandPeriods();
    for (int period = 0; period < periods.size(); ++period) {
        const QByteArray audio = sampleBandAudio(period);
        if (audio.isEmpty()) {
            std::fprintf(stderr, "ft8sim failed\n");
            return 1;
        }
        // The slot decoded starts on the next quarter minute.
        clock.set(firstSlotMs + Slot::lengthMs * period - 4000);
        const DecodedSlot decoded = decodeOneSlot(clock, audio);
        if (decoded.slotStartMs == 0) {
            std::fprintf(stderr, "the capture or jt9 failed\n");
            return 1;
        }
        for (const QList<Ft8Decode> &slice : decoded.slices)
            channel.deliverSlice(decoded.slotStartMs, slice);
        channel.deliverSlot(decoded.slotStartMs, decoded.merged());
        expectedRows += periods.at(period).size();
        if (!waitForRows(window, expectedRows)) {
            std::fprintf(stderr, "jt9 gave %d of %d decodes\n", int(window.shownRows().size()), expectedRows);
            return 1;
        }
    }
    window.resize(window.width(), 400);
    QCoreApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
