#include "gui/windowedrun.h"

#include "core/base/terminationsignals.h"
#include "core/engine/commandline.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "core/store/runlock.h"
#include "gui/mainwindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

int runWindowed(const StartOptions &options)
{
    RunLock lock(DataPaths::runLock());
    QString reason;
    if (!lock.acquire(&reason)) {
        QTextStream(stderr) << reason << Qt::endl;
        QMessageBox::warning(nullptr, QStringLiteral("TORV Farlisten Is Already Running"), reason);
        return 1;
    }
    // A signal ends the program as Exit does; the handlers come first, so
    // that a signal while the window is being built is answered as soon as
    // the loop runs.
    MainWindow *running = nullptr;
    const TerminationSignals termination([&running](int) {
        if (running)
            running->close();
        QCoreApplication::exit(0);
    });
    Engine engine;
    QString failure;
    if (!engine.start(options, &failure)) {
        QTextStream(stderr) << failure << Qt::endl;
        return 1;
    }
    MainWindow window(engine);
    running = &window;
    window.show();
    return QApplication::exec();
}
