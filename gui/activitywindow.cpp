#include "gui/activitywindow.h"

#include "core/base/settingsstore.h"
#include "core/base/settingswriter.h"
#include "core/engine/activitylog.h"
#include "core/engine/engine.h"
#include "gui/monitorwindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("activity/geometry");

} // namespace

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
    restoreGeometry(readSetting(geometryKey).toByteArray());
    connect(this, &QDialog::finished, this,
            [this, &engine] { engine.settings()->store(geometryKey, saveGeometry()); });
}
