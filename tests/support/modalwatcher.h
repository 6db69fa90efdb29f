#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

// Closes modal boxes and dialogs from a timer while a test drives a blocking
// call, and records what each one said. Without a handler a message box is
// answered with its default button and any other dialog is rejected; a
// handler that returns true has dealt with the widget itself.
class ModalWatcher : public QObject
{
public:
    struct Seen
    {
        QString className;
        QString title;
        QString text;
    };

    using Handler = std::function<bool(QWidget *modal)>;

    explicit ModalWatcher(Handler handler = {});

    // Each handled widget once, in order.
    QList<Seen> seen;

    QStringList titles() const;

private:
    void poll();

    Handler handler;
    QTimer timer;
    // Guarded, so that a new dialog at the address of a deleted one is seen.
    QList<QPointer<QWidget>> handled;
};

// The text a message box, input dialog or labelled dialog shows.
QString modalText(QWidget *modal);

// A handler that chooses path in the next file dialog, or cancels the dialog
// when path is empty.
ModalWatcher::Handler chooseFile(const QString &path);
