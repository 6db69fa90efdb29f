#include "simulatedstream.h"

#include "core/engine/engine.h"
#include "receiverlink.h"
#include "kiwisim/simulatedkiwi.h"


#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

bool connectOnProgramClock(Engine &engine, SimulatedKiwi &kiwi, const QString &captureDir)
{
    kiwi.setTimeSource(SimulatedKiwi::TimeSource::ProgramClock);
    if (!kiwi.listen())
        return false;
    pointAt(engine, kiwi.port());
    DecodeSettings settings = engine.decodeSettings();
    settings.captureFolder = captureDir;
    engine.setDecodeSettings(settings);
    engine.connectChannels(true);
    return QTest::qWaitFor([&kiwi] { return kiwi.commandTexts().size() == 7; });
}

bool runStreamUntil(SimulatedKiwi &kiwi, const ReceiverChannel &channel, qint64 &clockMs, qint64 untilMs,
                    int stepMs)
{
    while (clockMs < untilMs) {
        clockMs = qMin(clockMs + stepMs, untilMs);
        const qint64 sentBefore = kiwi.sndFramesSent();
        const qint64 takenBefore = channel.counters().sndFrames;
        kiwi.pump();
        const qint64 expected = takenBefore + kiwi.sndFramesSent() - sentBefore;
        const QDeadlineTimer deadline(10000);
        while (channel.counters().sndFrames < expected) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    return true;
}
