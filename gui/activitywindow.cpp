#include "gui/activitywindow.h"

#include "core/engine/activitylog.h"
#include "core/engine/engine.h"
#include "gui/monitorwindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

ActivityWindow::ActivityWindow(Engine &engine, QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TORV Farlisten Activity"));
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);
    view = new QPlainTextEdit(this);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setMaximumBlockCount(ActivityLog::keptLines);
    view->setPlainText(engine.activityLog()->lines().join(QLatin1Char('\n')));
    layout->addWidget(view);
    addCloseButton(this, layout);
    connect(engine.activityLog(), &ActivityLog::lineAdded, view, &QPlainTextEdit::appendPlainText);
    keepGeometry(this, QStringLiteral("activity/geometry"), engine.settings());
}
