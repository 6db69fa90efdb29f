#include "gui/bridgestatuswindow.h"

#include "core/base/timings.h"
#include "core/engine/engine.h"
#include "core/outputs/bridgeserver.h"
#include "core/outputs/statustext.h"
#include "gui/monitorwindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

BridgeStatusWindow::BridgeStatusWindow(Engine &engine, QWidget *parent) : QDialog(parent), engine(engine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("TORV Farlisten Bridge Status"));
    setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    label = new QLabel(this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    addCloseButton(this, layout);
    QTimer *timer = newRefreshTimer(this, Timings::current().monitors.bridgeStatusRefreshMs, [this] { refresh(); });
    refresh();
    timer->start();
}

void BridgeStatusWindow::refresh()
{
    label->setText(bridgeStatusText(engine.bridge()->state()));
    adjustSize();
}

void BridgeStatusWindow::testAttachment(Engine &engine, QWidget *parent)
{
    QMessageBox::information(parent, QStringLiteral("WSJT Bridge Status"),
                             attachmentTestText(engine.bridge()->state()));
}
