#include "simulatedstream.h"

#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"

#include "core/decode/capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

bool connectOnProgramClock(MainWindow &window, SimulatedKiwi &kiwi, const QString &captureDir)
{
    kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
    if (!kiwi.listen())
        return false;
    window.kiwiHost = QStringLiteral("127.0.0.1");
    window.kiwiPort = kiwi.port();
    window.capture->captureDir = captureDir;
    window.connectReceiver();
    return QTest::qWaitFor([&kiwi] { return kiwi.commandTexts().size() == 7; });
}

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
