#include "gui/appfont.h"
#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/base/statusline.h"

#include <QDebug>
#include <QLabel>
#include <QStatusBar>

void MainWindow::logActivity(const QString &text) const
{
    qInfo().noquote() << activityLine(Clock::now(), text);
}

void MainWindow::updateStatusLine()
{
    if (!statusLabel)
        return;
    const QString text = statusLineText(sndVerified, bridgeClients.size(), sessionDecodes);
    if (statusLabel->text() != text)
        statusLabel->setText(text);
}

void MainWindow::addSessionDecodes(qint64 count)
{
    if (sessionActive && count >= 1)
        sessionDecodes += count;
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->clearMessage();
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: 0px; }"));

    statusLabel = new QLabel(bar);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setContentsMargins(0, 0, 0, 0);
    statusLabel->setMinimumWidth(0);
    statusLabel->setWordWrap(false);
    statusLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QFont font = statusLabel->font();
    font.setWeight(QFont::Normal);
    const int availableWidth = qMax(250, minimumWidth() - 10);
    font.setPointSizeF(fittedPointSize(font, statusReferenceText(), availableWidth));
    statusLabel->setFont(font);

    bar->setFixedHeight(qMax(18, QFontMetrics(font).height() + 6));
    bar->addWidget(statusLabel, 1);
    bar->show();
}
