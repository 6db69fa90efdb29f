#pragma once

#include <QDialog>

class Engine;
class QPlainTextEdit;

// The activity lines of the run, the newest few thousand, as they come:
// what a user who started the program from the desktop menu never sees on
// standard error.
class ActivityWindow : public QDialog
{
    Q_OBJECT

public:
    ActivityWindow(Engine &engine, QWidget *parent = nullptr);

private:
    QPlainTextEdit *view = nullptr;
};
