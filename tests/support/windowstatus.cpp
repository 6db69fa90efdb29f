#include "windowstatus.h"

#include "gui/mainwindow.h"

#include <QLabel>
#include <QStatusBar>

QString shownStatusLine(const MainWindow &window)
{
    const QLabel *label = window.statusBar()->findChild<QLabel *>();
    return label ? label->text() : QString();
}
