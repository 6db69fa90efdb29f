#include "menucommand.h"

#include "gui/mainwindow.h"

#include <QAction>
#include <QMenuBar>

QAction *menuCommand(MainWindow &window, const QString &text)
{
    for (QAction *action : window.menuBar()->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}
