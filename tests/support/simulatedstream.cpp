#include "simulatedstream.h"

#include "app/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

bool runStreamUntil(SimulatedKiwi &kiwi, const MainWindow &window, qint64 &clockMs, qint64 untilMs,
                    int stepMs)
{
    while (clockMs < untilMs) {
        clockMs = qMin(clockMs + stepMs, untilMs);
        const qint64 sentBefore = kiwi.sndFramesSent();
        const qint64 takenBefore = window.sndFrames;
        kiwi.pump();
        const qint64 expected = takenBefore + kiwi.sndFramesSent() - sentBefore;
        const QDeadlineTimer deadline(10000);
        while (window.sndFrames < expected) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    return true;
}
