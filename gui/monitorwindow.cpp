#include "gui/monitorwindow.h"

#include "core/base/settingsstore.h"
#include "core/base/settingswriter.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTimer>

QDialog *newMonitorWindow(QWidget *parent, const QString &title)
{
    auto *window = new QDialog(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    return window;
}

void bringToFront(QDialog *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void addCloseButton(QDialog *window, QBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
}

QTimer *newRefreshTimer(QDialog *window, int intervalMs, const std::function<void()> &refresh)
{
    auto *timer = new QTimer(window);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, window, refresh);
    return timer;
}

void keepGeometry(QDialog *window, const QString &key, SettingsWriter *settings)
{
    window->restoreGeometry(readSetting(key).toByteArray());
    QObject::connect(window, &QDialog::finished, window,
                     [window, key, settings] { settings->store(key, window->saveGeometry()); });
}
