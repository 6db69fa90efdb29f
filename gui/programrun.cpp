#include "gui/programrun.h"

#include "core/engine/commandline.h"
#include "gui/mainwindow.h"
#include "core/base/terminationsignals.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QtMessageHandler formerHandler = nullptr;

// A headless run's activity lines (the informational messages) go to
// standard output, once each and at once, for a service's journal or a
// terminal; warnings stay on standard error.
void activityToStandardOutput(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtInfoMsg) {
        if (formerHandler)
            formerHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        return;
    }
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int runProgram(const StartOptions &options)
{
    if (options.headless)
        formerHandler = qInstallMessageHandler(activityToStandardOutput);
    // A signal ends the program as Exit does; a hidden window's close does
    // not end the loop by itself. The handlers come first, so that a signal
    // while the window is being built is answered as soon as the loop runs.
    MainWindow *running = nullptr;
    const TerminationSignals termination([&running](int) {
        if (running)
            running->close();
        QCoreApplication::exit(0);
    });
    MainWindow window(options);
    running = &window;
    if (!window.startFailure.isEmpty()) {
        QTextStream(stderr) << window.startFailure << Qt::endl;
        return 1;
    }
    if (!options.headless)
        window.show();
    return QApplication::exec();
}

int answerCommandLine(const CommandLine &line)
{
    QTextStream(stdout) << line.standardOutput;
    QTextStream(stderr) << line.standardError;
    return line.exitCode;
}
