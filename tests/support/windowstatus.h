#pragma once

#include <QString>

class MainWindow;

// The text of the window's status line ("Kiwi Connected | Bridge ...").
QString shownStatusLine(const MainWindow &window);

// The summary the open station display shows, and the text of the open
// status log window; empty while the window is not open.
QString stationSummaryText(const MainWindow &window);
QString statusLogText(const MainWindow &window);
