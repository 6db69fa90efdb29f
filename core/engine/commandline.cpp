#include "core/engine/commandline.h"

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

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Decodes FT8 from a remote KiwiSDR receiver and forwards the decodes to "
                       "local programs."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the version and the build's commit."));
    const QCommandLineOption connect(QStringLiteral("connect"),
                                     QStringLiteral("Connect to the profile's receiver at start."));
    const QCommandLineOption profile(QStringLiteral("profile"),
                                     QStringLiteral("Load this profile after the startup profile."),
                                     QStringLiteral("file"));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Run without a window: activity lines on standard output, automatic "
                       "reconnection on. With --connect, a monitoring service."));
    parser.addOptions({version, connect, profile, headless});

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
    return line;
}

CommandLine readCommandLine(int argc, char **argv)
{
    QCoreApplication reader(argc, argv);
    return parseCommandLine(QCoreApplication::arguments());
}

void chooseHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
