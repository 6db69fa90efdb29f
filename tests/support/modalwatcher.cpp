/*
 * Polls for the active modal widget, which works during a blocking exec() because its nested event
 * loop still fires timers. A new widget is recorded in seen first, then offered to the handler,
 * and gets the default answer only if the handler declines it.
 */
#include "modalwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

ModalWatcher::ModalWatcher(Handler handler)
    : handler(std::move(handler))
{
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { poll(); });
    timer.start();
}

QStringList ModalWatcher::titles() const
{
    QStringList result;
    for (const Seen &entry : seen)
        result << entry.title;
    return result;
}

QString modalText(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        return box->text();
    if (auto *input = qobject_cast<QInputDialog *>(modal))
        return input->labelText();
    return QString();
}

void ModalWatcher::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Pointers to deleted widgets have turned null by now and are dropped.
    handled.removeAll(QPointer<QWidget>());
    if (!modal || !modal->isVisible() || handled.contains(modal))
        return;
    // Marked before the handler runs: a handler that spins the event loop lets the timer enter
    // poll() again, which must then pass over this widget.
    handled << modal;
    seen << Seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(),
                 modalText(modal)};
    // The handler may delete the widget and still return false, so the pointer is checked again
    // before the default answer.
    QPointer<QWidget> guard(modal);
    if (handler && handler(modal))
        return;
    if (!guard)
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // Without a default button the escape button is clicked, and without either the first one.
        QAbstractButton *button = box->defaultButton() ? static_cast<QAbstractButton *>(box->defaultButton())
                                                       : box->escapeButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
}

ModalWatcher::Handler chooseFile(const QString &path)
{
    return [path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            // QFileDialog makes accept() protected while QDialog has it public; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        }
        return true;
    };
}
