// A simulated KiwiSDR on 127.0.0.1 for trying the program without a real
// receiver: it streams the given 15-second 12 kHz WAV recordings in a loop,
// each starting on a UTC quarter minute, as live receiver audio.

#include "kiwisim/simulatedkiwi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

namespace {

const QHash<QString, SimulatedKiwi::PathBehaviour> behaviourNames = {
    {QStringLiteral("answer"), SimulatedKiwi::PathBehaviour::Answer},
    {QStringLiteral("close"), SimulatedKiwi::PathBehaviour::CloseAtOnce},
    {QStringLiteral("never"), SimulatedKiwi::PathBehaviour::NeverAnswer},
    {QStringLiteral("silent"), SimulatedKiwi::PathBehaviour::StaySilent},
    {QStringLiteral("drip"), SimulatedKiwi::PathBehaviour::Drip},
};

int fail(const QString &text)
{
    QTextStream(stderr) << text << '\n';
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torv-kiwisim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated KiwiSDR audio server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (8073)."),
                                        QStringLiteral("port"), QStringLiteral("8073"));
    const QCommandLineOption rateOption(QStringLiteral("rate"),
                                        QStringLiteral("True audio rate in samples/s (12000)."),
                                        QStringLiteral("rate"), QStringLiteral("12000"));
    const QCommandLineOption delayOption(QStringLiteral("delay-ms"),
                                         QStringLiteral("Network delay of the audio in ms (0)."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption pathOption(
        QStringLiteral("path"),
        QStringLiteral("Behaviour of a path, for example /kiwi/0/SND=never or /status=drip; one of "
                       "answer, close, never, silent, drip. May be given several times."),
        QStringLiteral("path=behaviour"));
    const QCommandLineOption stopOption(
        QStringLiteral("kick-after"),
        QStringLiteral("Stop the audio this many seconds after the start and keep the socket open."),
        QStringLiteral("seconds"));
    const QCommandLineOption closeOption(QStringLiteral("close-after"),
                                         QStringLiteral("Close the stream this many seconds after the start."),
                                         QStringLiteral("seconds"));
    const QCommandLineOption statusOption(QStringLiteral("status"),
                                          QStringLiteral("Serve this file's key=value lines at /status."),
                                          QStringLiteral("file"));
    const QCommandLineOption notOnlineOption(QStringLiteral("not-online"),
                                             QStringLiteral("Answer every request with 404, as the proxy "
                                                            "does for a receiver that is away."));
    const QCommandLineOption redirectOption(
        QStringLiteral("redirect"),
        QStringLiteral("Answer every request with 307 to this base, for example http://127.0.0.1:8074."),
        QStringLiteral("base"));
    const QCommandLineOption refuseOption(
        QStringLiteral("refuse"),
        QStringLiteral("Refuse every client with this message, for example \"MSG too_busy=8\"."),
        QStringLiteral("message"));
    const QCommandLineOption passwordOption(QStringLiteral("password"),
                                            QStringLiteral("Admit only clients that give this password."),
                                            QStringLiteral("password"));
    const QCommandLineOption appLimitOption(
        QStringLiteral("app-limit"),
        QStringLiteral("Stop an app's audio after 10 s with too_busy=<limit>, as receivers do."),
        QStringLiteral("limit"));
    const QCommandLineOption olderOption(QStringLiteral("older-firmware"),
                                         QStringLiteral("Close the socket after a refusal or a kick."));
    parser.addOptions({portOption, rateOption, delayOption, pathOption, stopOption, closeOption,
                       statusOption, notOnlineOption, redirectOption, refuseOption, passwordOption,
                       appLimitOption, olderOption});
    parser.addPositionalArgument(QStringLiteral("wav"),
                                 QStringLiteral("15-second 16-bit mono 12000 Hz recordings, played "
                                                "one per quarter minute in a loop."),
                                 QStringLiteral("[wav...]"));
    parser.process(app);

    SimulatedKiwi kiwi;
    SndProducer::Settings settings;
    bool rateOk = false;
    bool delayOk = false;
    settings.sampleRate = parser.value(rateOption).toDouble(&rateOk);
    settings.networkDelayMs = parser.value(delayOption).toInt(&delayOk);
    if (!rateOk || settings.sampleRate < 1000 || !delayOk)
        return fail(QStringLiteral("The rate or the delay is not a number."));
    kiwi.setStreamSettings(settings);

    for (const QString &entry : parser.values(pathOption)) {
        const QString path = entry.section(QLatin1Char('='), 0, 0);
        const QString name = entry.section(QLatin1Char('='), 1);
        if (!behaviourNames.contains(name))
            return fail(QStringLiteral("Unknown path behaviour: %1").arg(entry));
        kiwi.setPathBehaviour(path, behaviourNames.value(name));
    }
    if (parser.isSet(statusOption)) {
        QFile status(parser.value(statusOption));
        if (!status.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Cannot read %1.").arg(status.fileName()));
        kiwi.setStatusAnswer(status.readAll());
    }
    kiwi.setNotOnline(parser.isSet(notOnlineOption));
    kiwi.setHttpRedirect(parser.value(redirectOption));
    kiwi.setRefusal(parser.value(refuseOption).toUtf8());
    kiwi.setPassword(parser.value(passwordOption));
    kiwi.setAppLimit(parser.value(appLimitOption).toInt());
    kiwi.setClosesAfterRefusal(parser.isSet(olderOption));
    for (const QString &wav : parser.positionalArguments()) {
        QString error;
        if (!kiwi.audio().addWavFile(wav, &error))
            return fail(error);
    }

    if (!kiwi.listen(quint16(parser.value(portOption).toUInt())))
        return fail(QStringLiteral("Could not listen on 127.0.0.1:%1.").arg(parser.value(portOption)));
    QTextStream(stdout) << "Simulated KiwiSDR on ws://127.0.0.1:" << kiwi.port()
                        << "/kiwi/0/SND with " << kiwi.audio().recordings() << " recording(s)"
                        << Qt::endl;

    if (parser.isSet(stopOption))
        QTimer::singleShot(int(parser.value(stopOption).toDouble() * 1000), &kiwi,
                           [&kiwi] { kiwi.stopAudio(); });
    if (parser.isSet(closeOption))
        QTimer::singleShot(int(parser.value(closeOption).toDouble() * 1000), &kiwi,
                           [&kiwi] { kiwi.closeStreams(); });
    return app.exec();
}
