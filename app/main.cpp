#include "gui/appfont.h"
#include "core/engine/commandline.h"
#include "gui/programrun.h"

#include <QApplication>
#include <QFontDatabase>

int main(int argc, char *argv[])
{
    const CommandLine line = readCommandLine(argc, argv);
    if (!line.run)
        return answerCommandLine(line);
    if (line.options.headless)
        chooseHeadlessPlatform();

    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setFont(chooseApplicationFont(QApplication::font(), QFontDatabase().families()));
    QApplication::setOrganizationName(QStringLiteral("TORV"));
    QApplication::setApplicationName(QStringLiteral("Farlisten"));
    return runProgram(line.options);
}
