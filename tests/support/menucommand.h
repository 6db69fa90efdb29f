#pragma once

#include <QString>

class MainWindow;
class QAction;

// The menu entry with this text anywhere in the window's menu bar, as a user
// finds it; null when there is none.
QAction *menuCommand(MainWindow &window, const QString &text);
