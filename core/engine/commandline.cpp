#include "core/engine/commandline.h"

#include "core/base/frequency.h"

#include "core/base/revision.h"

#include <QCommandLineParser>
#include <QCoreApplication>

QString versionText()
{
    const QString revision = buildRevision();
    const QString version = QStringLiteral("TORV Farlisten %1").arg(programVersion());
    return revision.isEmpty() ? version : QStringLiteral("%1 (commit %2)").arg(version, revision);
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    static const QStringList withValue = {
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("display"),
        QStringLiteral("geometry"),        QStringLiteral("session"),
        QStringLiteral("style"),           QStringLiteral("stylesheet"),
    };
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("nograb"),
                                      QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString name = argument;
        if (i > 0 && name.startsWith(QLatin1Char('-')))
            name = name.mid(name.startsWith(QLatin1String("--")) ? 2 : 1);
        if (i > 0 && withValue.contains(name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (i > 0 && flags.contains(name))
            continue;
        kept << argument;
    }
    return kept;
}

std::optional<ChannelConfig> parseChannelOption(const QString &text, QString *error)
{
    const auto refuse = [&](const QString &why) -> std::optional<ChannelConfig> {
        if (error)
            *error = QStringLiteral("--channel %1: %2 (expected HOST:PORT,MHZ[,MODE])").arg(text, why);
        return std::nullopt;
    };
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 3)
        return refuse(QStringLiteral("two or three parts separated by commas"));
    const int colon = parts.at(0).lastIndexOf(QLatin1Char(':'));
    ChannelConfig channel;
    channel.host = parts.at(0).left(colon).trimmed();
    bool portRead = false;
    channel.port = colon > 0 ? parts.at(0).mid(colon + 1).toInt(&portRead) : 0;
    if (channel.host.isEmpty() || !portRead || channel.port < 1 || channel.port > 65535)
        return refuse(QStringLiteral("the receiver must be HOST:PORT with a port from 1 to 65535"));
    const std::optional<double> mhz = parseFrequencyMhz(parts.at(1));
    if (!mhz)
        return refuse(QStringLiteral("the frequency must be in MHz, such as 14.074"));
    channel.frequencyMhz = *mhz;
    if (parts.size() == 3) {
        const std::optional<Mode> mode = Modes::fromName(parts.at(2).trimmed());
        if (!mode)
            return refuse(QStringLiteral("the mode must be FT8 or FT4"));
        channel.mode = *mode;
    }
    return channel;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Decodes FT8 and FT4 from remote KiwiSDR receivers and forwards the decodes to "
                       "local programs."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and the build's commit."));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Connect every enabled channel at start."));
    const QCommandLineOption profile(QStringLiteral("profile"),
                                     QStringLiteral("Load this profile after the startup profile."),
                                     QStringLiteral("file"));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without a window: activity lines on standard output, automatic "
                       "reconnection on. With --connect, a monitoring service."));
    const QCommandLineOption channel(
        QStringLiteral("channel"),
        QStringLiteral("Listen on this receiver and dial frequency, MODE FT8 (the default) or FT4; "
                       "repeat for more channels. Replaces the profile's channels for this run."),
        QStringLiteral("HOST:PORT,MHZ[,MODE]"));
    parser.addOptions({version, connect, profile, headless, channel});

    CommandLine line;
    const auto finish = [&line](int code, const QString &out, const QString &err) {
        line.run = false;
        line.exitCode = code;
        line.standardOutput = out;
        line.standardError = err;
        return line;
    };
    if (!parser.parse(withoutQtOptions(arguments)))
        return finish(2, QString(), parser.errorText() + QLatin1Char('\n') + parser.helpText());
    if (!parser.positionalArguments().isEmpty())
        return finish(2, QString(),
                      QStringLiteral("Unexpected argument: %1\n").arg(parser.positionalArguments().first())
                          + parser.helpText());
    // The Qt options --help-all would add are not read here; both show the same text.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return finish(0, parser.helpText(), QString());
    if (parser.isSet(version))
        return finish(0, versionText() + QLatin1Char('\n'), QString());
    line.options.connect = parser.isSet(connect);
    line.options.headless = parser.isSet(headless);
    line.options.profilePath = parser.value(profile);
    for (const QString &text : parser.values(channel)) {
        QString error;
        const std::optional<ChannelConfig> read = parseChannelOption(text, &error);
        if (!read)
            return finish(2, QString(), error + QLatin1Char('\n'));
        line.options.channels << *read;
    }
    return line;
}

CommandLine readCommandLine(int argc, char **argv)
{
    QCoreApplication reader(argc, argv);
    return parseCommandLine(QCoreApplication::arguments());
}
