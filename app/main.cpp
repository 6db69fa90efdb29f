#include "core/engine/commandline.h"
#include "core/engine/headlessrun.h"
#include "gui/appfont.h"
#include "gui/windowedrun.h"

#include <QApplication>

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TORV"));
    QCoreApplication::setApplicationName(QStringLiteral("Farlisten"));
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine line = readCommandLine(argc, argv);
    if (!line.run)
        return answerCommandLine(line);
    if (line.options.headless) {
        // No GUI platform at all: a service runs where there is no display.
        QCoreApplication app(argc, argv);
        nameApplication();
        return runHeadless(line.options);
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales for high DPI; Qt 5 does when asked.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    QApplication app(argc, argv);
    QApplication::setFont(chooseApplicationFont(QApplication::font(), installedFontFamilies()));
    nameApplication();
    return runWindowed(line.options);
}
