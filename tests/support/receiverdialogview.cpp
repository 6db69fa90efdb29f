#include "receiverdialogview.h"

#include "gui/mainwindow.h"
#include "modalwatcher.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

QWidget *DialogView::at(int row, int column) const
{
    auto *grid = dialog->findChild<QGridLayout *>(QStringLiteral("receiverGrid"));
    QLayoutItem *item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}

QLineEdit *DialogView::host() const { return widgetAt<QLineEdit>(0, 1); }
QLineEdit *DialogView::port() const { return widgetAt<QLineEdit>(0, 3); }
QLabel *DialogView::connection() const { return widgetAt<QLabel>(0, 4); }
QComboBox *DialogView::bands() const { return widgetAt<QComboBox>(1, 1); }
QLineEdit *DialogView::mhz() const { return widgetAt<QLineEdit>(1, 3); }
QComboBox *DialogView::goodReceivers() const { return widgetAt<QComboBox>(2, 1); }
QPushButton *DialogView::removeSelected() const { return widgetAt<QPushButton>(2, 4); }
QLineEdit *DialogView::password() const { return widgetAt<QLineEdit>(3, 1); }
QLineEdit *DialogView::iplPassword() const { return widgetAt<QLineEdit>(3, 3); }
QLabel *DialogView::passwordPlace() const { return widgetAt<QLabel>(3, 4); }
QLabel *DialogView::facts() const { return widgetAt<QLabel>(4, 0); }
QDialogButtonBox *DialogView::buttons() const { return widgetAt<QDialogButtonBox>(6, 0); }

QPushButton *DialogView::button(const QString &text) const
{
    for (QAbstractButton *candidate : buttons()->buttons()) {
        if (candidate->text() == text)
            return qobject_cast<QPushButton *>(candidate);
    }
    return nullptr;
}

void DialogView::fill(const QString &hostText, const QString &portText, const QString &mhzText) const
{
    // setText() emits neither textEdited nor editingFinished; a test that needs those signals uses
    // type().
    host()->setText(hostText);
    port()->setText(portText);
    mhz()->setText(mhzText);
}

void DialogView::type(QLineEdit *field, const QString &text) const
{
    // A field gets the keyboard focus only in an active window, so the window comes first. A
    // failed QVERIFY leaves only this method, and the calling script goes on.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    field->setFocus(Qt::TabFocusReason);
    QVERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClicks(field, text);
    // Losing the focus is what makes the line edit emit editingFinished.
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(!field->hasFocus());
}

void DialogView::apply() const
{
    button(QStringLiteral("Apply and Connect"))->click();
}

QListWidget *DialogView::channels() const { return dialog->findChild<QListWidget *>(QStringLiteral("channelList")); }
QLineEdit *DialogView::channelName() const { return dialog->findChild<QLineEdit *>(QStringLiteral("channelName")); }
QComboBox *DialogView::channelMode() const { return dialog->findChild<QComboBox *>(QStringLiteral("channelMode")); }

void runReceiverDialog(MainWindow &window, const std::function<void(const DialogView &)> &script,
                       const std::function<void()> &open)
{
    bool ran = false;
    ModalWatcher watcher([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog || dialog->windowTitle() != QStringLiteral("Kiwi Receiver"))
            return false;
        ran = true;
        const DialogView view{dialog};
        script(view);
        if (QPushButton *close = view.buttons()->button(QDialogButtonBox::Close))
            close->click();
        return true;
    });
    if (open)
        open();
    else
        window.showReceiverDialog();
    QVERIFY(ran);
}

bool labelReaches(const DialogView &view, const QString &text, int timeoutMs)
{
    // The wait processes events, so the connection can make progress although the script runs
    // inside a timer call.
    return QTest::qWaitFor([&] { return view.connection()->text().startsWith(text); }, timeoutMs);
}
