#include "screenshotapplication.h"

#include "gui/appfont.h"
#include "core/base/settingsstore.h"
#include "support/profilefile.h"

#include <QFontDatabase>

namespace {

bool useDesktopPlatform()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    return true;
}

} // namespace

ScreenshotApplication::ScreenshotApplication(int &argc, char **argv)
    : desktopPlatform(useDesktopPlatform())
    , app(argc, argv)
{
    QApplication::setFont(chooseApplicationFont(QApplication::font(), QFontDatabase().families()));
    TestEnvironment::configureApplication();
    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    writeProfileWithFreeBridgePort();
    writeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("K1ABC")});
}
