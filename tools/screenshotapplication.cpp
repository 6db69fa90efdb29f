#include "screenshotapplication.h"

#include "gui/appfont.h"
#include "core/base/settingsstore.h"
#include "support/profilefile.h"


namespace {

bool useDesktopPlatform()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    return true;
}

} // namespace

ScreenshotApplication::ScreenshotApplication(int &argc, char **argv)
    : desktopPlatform(useDesktopPlatform())
    , app(argc, argv)
{
    QApplication::setFont(chooseApplicationFont(QApplication::font(), installedFontFamilies()));
    TestEnvironment::configureApplication();
    qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    writeProfileWithFreeBridgePort();
    writeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("K1ABC")});
}
