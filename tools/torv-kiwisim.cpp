// A simulated KiwiSDR on 127.0.0.1 for trying the program without a real
// receiver: it streams the given 15-second 12 kHz WAV recordings in a loop,
// each starting on a UTC quarter minute, as live receiver audio; streams
// tuned to a frequency of their own play that frequency's recordings, FT4's
// one per 7.5 s.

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

// An option without a default reads as an empty string when it is left out, so the set-up
// functions either ask isSet() first or pass the empty value on.
QCommandLineOption valueOption(const char *name, const char *description, const char *valueName,
                               const QString &defaultValue = QString())
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description),
                              QString::fromLatin1(valueName), defaultValue);
}

QCommandLineOption switchOption(const char *name, const char *description)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
}

struct Options
{
    const QCommandLineOption port = valueOption("port", "TCP port (8073).", "port", QStringLiteral("8073"));
    const QCommandLineOption rate =
        valueOption("rate", "True audio rate in samples/s (12000).", "rate", QStringLiteral("12000"));
    const QCommandLineOption delay =
        valueOption("delay-ms", "Network delay of the audio in ms (0).", "ms", QStringLiteral("0"));
    const QCommandLineOption path = valueOption(
        "path",
        "Behaviour of a path, for example /kiwi/0/SND=never or /status=drip; one of answer, close, never, "
        "silent, drip. May be given several times.",
        "path=behaviour");
    const QCommandLineOption kickAfter = valueOption(
        "kick-after", "Stop the audio this many seconds after the start with --kick-message and keep the socket open.",
        "seconds");
    const QCommandLineOption kickMessage = valueOption(
        "kick-message",
        "The message --kick-after stops the audio with, an operator's kiwi_kick unless given; for example "
        "\"MSG ip_limit=60%2C127.0.0.1\" or \"MSG inactivity_timeout=30\".",
        "message", QString::fromLatin1(SimulatedKiwi::operatorKick));
    const QCommandLineOption closeAfter =
        valueOption("close-after", "Close the stream this many seconds after the start.", "seconds");
    const QCommandLineOption status = valueOption("status", "Serve this file's key=value lines at /status.", "file");
    const QCommandLineOption notOnline = switchOption(
        "not-online", "Answer every request with 404, as the proxy does for a receiver that is away.");
    const QCommandLineOption redirect = valueOption(
        "redirect", "Answer every request with a redirect to this base, for example http://127.0.0.1:8074.", "base");
    const QCommandLineOption redirectCode =
        valueOption("redirect-code", "HTTP code of --redirect: 301, 307 or 308 (307).", "code", QStringLiteral("307"));
    const QCommandLineOption refuse = valueOption(
        "refuse", "Refuse every client with this message, for example \"MSG too_busy=8\".", "message");
    const QCommandLineOption password =
        valueOption("password", "Admit only clients that give this password.", "password");
    const QCommandLineOption passwordTimeout = valueOption(
        "password-timeout", "Seconds a client has to give the password before password_timeout and the kick (20).",
        "seconds", QStringLiteral("20"));
    const QCommandLineOption appLimit = valueOption(
        "app-limit", "Stop an app's audio with too_busy=<limit> --app-check-after seconds after it arrived, "
                     "as receivers do.",
        "limit");
    const QCommandLineOption appCheckAfter = valueOption(
        "app-check-after", "Seconds after a client's arrival at which --app-limit applies (10).", "seconds",
        QStringLiteral("10"));
    const QCommandLineOption older =
        switchOption("older-firmware", "Close the socket after a refusal or a kick.");
    const QCommandLineOption recording = valueOption(
        "recording",
        "15-second recordings for the streams tuned to this dial frequency in MHz (within 0.5 kHz), "
        "one per quarter minute in a loop, for example 7.074=a.wav,b.wav. May be given several times.",
        "MHz=wav[,wav...]");
    const QCommandLineOption ft4Recording = valueOption(
        "ft4-recording",
        "FT4 recordings (ft4sim_mult's) for the streams tuned to this dial frequency in MHz, one per 7.5 s "
        "in a loop, for example 14.080=a.wav. May be given several times.",
        "MHz=wav[,wav...]");
    const QCommandLineOption channels = valueOption(
        "channels",
        "Serve at most this many streams at once; the next gets too_busy=<count>, and the --status page "
        "tells users and users_max.",
        "count");

    QList<QCommandLineOption> all() const
    {
        return {port,   rate,      delay,    path,         kickAfter, kickMessage, closeAfter,
                status, notOnline, redirect, redirectCode, refuse,    password,    passwordTimeout,
                appLimit, appCheckAfter, older, recording, ft4Recording, channels};
    }
};

// Returns the exit code, so that main can report and leave in one statement.
int fail(const QString &text)
{
    QTextStream(stderr) << text << '\n';
    return 2;
}

// A time option given in seconds, in milliseconds; -1 when it holds no
// number of seconds.
int milliseconds(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool number = false;
    const double seconds = parser.value(option).toDouble(&number);
    // The limit of one day keeps the product well inside an int: 86400 s is 86400000 ms. Fractions
    // are accepted, so 2.5 gives 2500, and 0 is valid, which leaves -1 free to mean a bad value.
    return number && seconds >= 0 && seconds <= 86400 ? int(seconds * 1000) : -1;
}

QString timeComplaint(const QCommandLineOption &option)
{
    return QStringLiteral("--%1 takes a number of seconds.").arg(option.names().constFirst());
}

QString addWavFiles(AudioLoop &audio, const QStringList &files)
{
    for (const QString &wav : files) {
        QString error;
        if (!audio.addWavFile(wav, &error))
            return error;
    }
    return QString();
}

QString setUpStream(SimulatedKiwi &kiwi, const QCommandLineParser &parser, const Options &options)
{
    SndProducer::Settings settings;
    bool rateOk = false;
    bool delayOk = false;
    settings.sampleRate = parser.value(options.rate).toDouble(&rateOk);
    settings.networkDelayMs = parser.value(options.delay).toInt(&delayOk);
    if (!rateOk || settings.sampleRate < 1000 || !delayOk)
        return QStringLiteral("The rate or the delay is not a number.");
    kiwi.setStreamSettings(settings);
    for (const QString &entry : parser.values(options.path)) {
        const QString name = entry.section(QLatin1Char('='), 1);
        if (!behaviourNames.contains(name))
            return QStringLiteral("Unknown path behaviour: %1").arg(entry);
        kiwi.setPathBehaviour(entry.section(QLatin1Char('='), 0, 0), behaviourNames.value(name));
    }
    return addWavFiles(kiwi.audio(), parser.positionalArguments());
}

QString setUpTunedAudio(SimulatedKiwi &kiwi, const QCommandLineParser &parser, const Options &options)
{
    for (const auto &[option, mode] : {std::pair{&options.recording, Mode::Ft8}, {&options.ft4Recording, Mode::Ft4}}) {
        for (const QString &entry : parser.values(*option)) {
            bool number = false;
            const double mhz = entry.section(QLatin1Char('='), 0, 0).toDouble(&number);
            const QStringList files = entry.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (!number || mhz <= 0 || files.isEmpty())
                return QStringLiteral("--%1 takes MHz=wav[,wav...]: %2").arg(option->names().constFirst(), entry);
            const QString complaint = addWavFiles(kiwi.tunedAudio(mhz * 1000, mode), files);
            if (!complaint.isEmpty())
                return complaint;
        }
    }
    if (parser.isSet(options.channels)) {
        bool number = false;
        const int count = parser.value(options.channels).toInt(&number);
        if (!number || count < 1)
            return QStringLiteral("--channels takes a number of streams from 1.");
        kiwi.setChannelLimit(count);
    }
    return QString();
}

QString setUpHttp(SimulatedKiwi &kiwi, const QCommandLineParser &parser, const Options &options)
{
    if (parser.isSet(options.status)) {
        QFile status(parser.value(options.status));
        if (!status.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read %1.").arg(status.fileName());
        // The file is read once at the start, so later changes to it don't show in the answers.
        kiwi.setStatusAnswer(status.readAll());
    }
    // Text that is no number converts to 0 and fails the check below. The code is checked even
    // without --redirect, where the default of 307 passes.
    const int code = parser.value(options.redirectCode).toInt();
    if (code != 301 && code != 307 && code != 308)
        return QStringLiteral("The redirect code must be 301, 307 or 308.");
    kiwi.setNotOnline(parser.isSet(options.notOnline));
    // Without --redirect the base is empty, which redirects nothing.
    kiwi.setHttpRedirect(parser.value(options.redirect), code);
    return QString();
}

// Both times are converted before anything is set on the simulator. They have defaults, so they
// pass when left out, but a bad value is reported even if no password or app limit uses it.
QString setUpAdmission(SimulatedKiwi &kiwi, const QCommandLineParser &parser, const Options &options)
{
    const int passwordTimeoutMs = milliseconds(parser, options.passwordTimeout);
    if (passwordTimeoutMs < 0)
        return timeComplaint(options.passwordTimeout);
    const int appCheckMs = milliseconds(parser, options.appCheckAfter);
    if (appCheckMs < 0)
        return timeComplaint(options.appCheckAfter);
    kiwi.setRefusal(parser.value(options.refuse).toUtf8());
    kiwi.setPassword(parser.value(options.password));
    kiwi.setPasswordTimeoutMs(passwordTimeoutMs);
    // A limit left out converts to 0, which switches the check off.
    kiwi.setAppLimit(parser.value(options.appLimit).toInt(), appCheckMs);
    kiwi.setClosesAfterRefusal(parser.isSet(options.older));
    return QString();
}

// The kick and the close the options plan from the start.
QString planStreamEnds(SimulatedKiwi &kiwi, const QCommandLineParser &parser, const Options &options)
{
    // The guard is needed because the option has no default: its empty value would convert to -1
    // and bring up the complaint.
    if (parser.isSet(options.kickAfter)) {
        const int afterMs = milliseconds(parser, options.kickAfter);
        if (afterMs < 0)
            return timeComplaint(options.kickAfter);
        const QByteArray message = parser.value(options.kickMessage).toUtf8();
        // The timer starts counting here but can fire only once main runs the event loop. The
        // message is captured by value because the local is gone by then, and kiwi as the context
        // object cancels the call if it is destroyed first.
        QTimer::singleShot(afterMs, &kiwi, [&kiwi, message] { kiwi.stopAudio(message); });
    }
    if (parser.isSet(options.closeAfter)) {
        const int afterMs = milliseconds(parser, options.closeAfter);
        if (afterMs < 0)
            return timeComplaint(options.closeAfter);
        // Runs independently of the kick, so with --kick-after 10 and --close-after 20 the audio
        // stops first and the sockets close ten seconds later.
        QTimer::singleShot(afterMs, &kiwi, [&kiwi] { kiwi.closeStreams(); });
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torv-kiwisim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated KiwiSDR audio server on 127.0.0.1."));
    parser.addHelpOption();
    const Options options;
    parser.addOptions(options.all());
    parser.addPositionalArgument(QStringLiteral("wav"),
                                 QStringLiteral("15-second 16-bit mono 12000 Hz recordings, played "
                                                "one per quarter minute in a loop."),
                                 QStringLiteral("[wav...]"));
    parser.process(app);

    SimulatedKiwi kiwi;
    for (const auto &setUp : {setUpStream, setUpTunedAudio, setUpHttp, setUpAdmission, planStreamEnds}) {
        const QString complaint = setUp(kiwi, parser, options);
        if (!complaint.isEmpty())
            return fail(complaint);
    }
    if (!kiwi.listen(quint16(parser.value(options.port).toUInt())))
        return fail(QStringLiteral("Could not listen on 127.0.0.1:%1.").arg(parser.value(options.port)));
    QTextStream(stdout) << "Simulated KiwiSDR on ws://127.0.0.1:" << kiwi.port()
                        << "/kiwi/0/SND with " << kiwi.audio().recordings() << " recording(s)"
                        << Qt::endl;
    return app.exec();
}
