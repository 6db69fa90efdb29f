#pragma once

#include "support/testenv.h"

#include <QApplication>

// The application as the README's pictures show it: drawn by the desktop
// platform (under Xvfb) rather than the tests' offscreen one, with the
// program's font and names, private folders so the user's own files stay
// untouched, the installed jt9, and K1ABC highlighted.
class ScreenshotApplication
{
public:
    ScreenshotApplication(int &argc, char **argv);

private:
    TestEnvironment environment;
    // Set before the application object exists.
    bool desktopPlatform;
    QApplication app;
};
