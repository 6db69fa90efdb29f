// Grabs the main window after three FT8 periods of simulated band activity
// went through the real capture and jt9, for the README's picture.

#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "support/sampleband.h"
#include "screenshotapplication.h"

#include <QDeadlineTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 2026-12-17 14:30:00 UTC.
constexpr qint64 firstSlotMs = 1797517800000;

bool waitForRows(const MainWindow &window, int rows)
{
    QDeadlineTimer deadline(120000);
    while (window.decodeTable->rowCount() < rows && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    return window.decodeTable->rowCount() >= rows;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode-screenshot OUTPUT.png\n");
        return 2;
    }
    ScreenshotApplication application(argc, argv);

    QTemporaryDir work;
    MainWindow window;
    window.capture->captureDir = work.filePath(QStringLiteral("capture"));
    window.sndVerified = true;
    window.sessionActive = true;
    window.show();

    int expectedRows = 0;
    const QList<QList<Ft8Signal>> &periods = sampleBandPeriods();
    for (int period = 0; period < periods.size(); ++period) {
        const QByteArray audio = sampleBandAudio(period);
        if (audio.isEmpty()) {
            std::fprintf(stderr, "ft8sim failed\n");
            return 1;
        }
        window.capture->queueDecodeSlices(firstSlotMs + 15000 * period, audio);
        expectedRows += periods.at(period).size();
        if (!waitForRows(window, expectedRows)) {
            std::fprintf(stderr, "jt9 gave %d of %d decodes\n", window.decodeTable->rowCount(), expectedRows);
            return 1;
        }
    }
    window.resize(window.width(), 400);
    QCoreApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
