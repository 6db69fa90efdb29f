#include "core/engine/headlessrun.h"

#include "core/base/terminationsignals.h"
#include "core/engine/commandline.h"
#include "core/engine/engine.h"
#include "core/outputs/decodelog.h"
#include "core/store/datapaths.h"
#include "core/store/runlock.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

QtMessageHandler formerHandler = nullptr;

void writeLine(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The activity lines (the informational messages) go to standard output,
// once each and at once, for a service's journal or a terminal; warnings
// stay on standard error.
void activityToStandardOutput(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtInfoMsg) {
        if (formerHandler)
            formerHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        return;
    }
    writeLine(text);
}

// So that the journal shows what the service hears.
void printDecodes(const Engine &engine, ReceiverChannel *channel)
{
    QObject::connect(channel, &ReceiverChannel::slotDecoded, &engine,
                     [channel](qint64 slot, const QList<Ft8Decode> &decodes) {
                         for (const Ft8Decode &decode : decodes) {
                             if (decode.valid)
                                 writeLine(decodeLogLine(slot, channel->config().frequencyMhz, channel->config().mode,
                                                         decode));
                         }
                     });
}

} // namespace

int runHeadless(const StartOptions &options)
{
    formerHandler = qInstallMessageHandler(activityToStandardOutput);
    RunLock lock(DataPaths::runLock());
    QString reason;
    if (!lock.acquire(&reason)) {
        QTextStream(stderr) << reason << Qt::endl;
        return 1;
    }
    // A signal ends the run as a service stop should: the loop ends, the
    // engine's teardown records every session. The handlers come first, so
    // that a signal while the engine starts is answered once the loop runs.
    const TerminationSignals termination([](int) { QCoreApplication::exit(0); });
    Engine engine;
    QObject::connect(&engine, &Engine::channelAdded, &engine,
                     [&engine](ReceiverChannel *channel) { printDecodes(engine, channel); });
    QString failure;
    if (!engine.start(options, &failure)) {
        QTextStream(stderr) << failure << Qt::endl;
        return 1;
    }
    return QCoreApplication::exec();
}

int answerCommandLine(const CommandLine &line)
{
    QTextStream(stdout) << line.standardOutput;
    QTextStream(stderr) << line.standardError;
    return line.exitCode;
}
