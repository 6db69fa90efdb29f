#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class MainWindow;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The open receiver dialog, its widgets found where the grid places them.
struct DialogView
{
    QDialog *dialog = nullptr;

    QWidget *at(int row, int column) const;
    template<typename Widget>
    Widget *widgetAt(int row, int column) const
    {
        return qobject_cast<Widget *>(at(row, column));
    }

    QLineEdit *host() const;
    QLineEdit *port() const;
    QLabel *connection() const;
    QComboBox *bands() const;
    QLineEdit *mhz() const;
    QComboBox *goodReceivers() const;
    QPushButton *removeSelected() const;
    QLineEdit *password() const;
    QLineEdit *iplPassword() const;
    QLabel *passwordPlace() const;
    QLabel *facts() const;
    QDialogButtonBox *buttons() const;
    // The channel list above the fields and the chosen channel's name and mode.
    QListWidget *channels() const;
    QLineEdit *channelName() const;
    QComboBox *channelMode() const;
    QPushButton *button(const QString &text) const;

    void fill(const QString &hostText, const QString &portText, const QString &mhzText) const;
    // Types the text over what the field holds, as a user does, then leaves
    // the field with Tab.
    void type(QLineEdit *field, const QString &text) const;
    void apply() const;
};

// Runs the modal receiver dialog (opened by open, or directly when open is
// empty), hands it to the script while it is open, then closes it with its
// Close button as a user would.
void runReceiverDialog(MainWindow &window, const std::function<void(const DialogView &)> &script,
                       const std::function<void()> &open = {});

// Waits while the dialog runs for the connection label to start with text.
bool labelReaches(const DialogView &view, const QString &text, int timeoutMs = 10000);
