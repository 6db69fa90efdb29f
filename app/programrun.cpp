#include "app/programrun.h"

#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/terminationsignals.h"

#include <QApplication>
#include <QTextStream>

int runProgram(const StartOptions &options)
{
    MainWindow window;
    QString error;
    if (!window.applyStartOptions(options, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    // A signal ends the program as Exit does; a hidden window's close does
    // not end the loop by itself.
    const TerminationSignals termination([&window](int) {
        window.close();
        QCoreApplication::exit(0);
    });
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
