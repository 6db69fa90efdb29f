#include "windowstatus.h"

#include "gui/mainwindow.h"
#include "gui/stationdisplay.h"
#include "gui/statuslogwindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

QString shownStatusLine(const MainWindow &window)
{
    const QLabel *label = window.statusBar()->findChild<QLabel *>();
    return label ? label->text() : QString();
}

QString stationSummaryText(const MainWindow &window)
{
    const auto *display = window.findChild<StationDisplay *>();
    const QLabel *summary = display ? display->findChild<QLabel *>() : nullptr;
    return summary ? summary->text() : QString();
}

QString statusLogText(const MainWindow &window)
{
    const auto *log = window.findChild<StatusLogWindow *>();
    const QPlainTextEdit *view = log ? log->findChild<QPlainTextEdit *>() : nullptr;
    return view ? view->toPlainText() : QString();
}
