#pragma once

#include <QString>

class MainWindow;

// The text of the window's status line ("Kiwi Connected | Bridge ...").
QString shownStatusLine(const MainWindow &window);
