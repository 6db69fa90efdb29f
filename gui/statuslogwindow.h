#pragma once

#include <QDialog>

class Engine;
class QPlainTextEdit;
class QTimer;

// The status log: the data file, each channel's connection as it stands,
// and the sessions of the log file, refreshed while it is open.
class StatusLogWindow : public QDialog
{
    Q_OBJECT

public:
    StatusLogWindow(Engine &engine, QWidget *parent = nullptr);

    void refresh();

private:
    void readHistory();

    Engine &engine;
    QPlainTextEdit *view = nullptr;
    QString historyText;
};
