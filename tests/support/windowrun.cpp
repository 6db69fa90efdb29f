#include "windowrun.h"

#include "core/engine/engine.h"
#include "gui/mainwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "receiverlink.h"
#include "windowstatus.h"

#include <QtTest>

WindowRun::WindowRun(const StartOptions &options) : runEngine(std::make_unique<Engine>())
{
    QString failure;
    if (!runEngine->start(options, &failure))
        qFatal("the engine did not start: %s", qPrintable(failure));
    shown = std::make_unique<MainWindow>(*runEngine);
}

// The window goes first: it is a view over the engine.
WindowRun::~WindowRun()
{
    shown.reset();
}

ReceiverChannel &WindowRun::channel(int index) const
{
    return *runEngine->channels().at(index);
}

QString WindowRun::statusLine() const
{
    return shownStatusLine(*shown);
}

bool streamFrom(Engine &engine, const SimulatedKiwi &kiwi)
{
    pointAt(engine, kiwi.port());
    engine.connectChannels(true);
    ReceiverChannel *channel = engine.channels().first();
    return QTest::qWaitFor([channel] { return channel->streaming() && channel->session(); }, 20000);
}
