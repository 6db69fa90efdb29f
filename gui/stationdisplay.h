#pragma once

#include <QDialog>

class Engine;
class QLabel;
class QTableWidget;

// The station display: a summary of the session and the outputs beside a
// copy of the decode table, refreshed while it is open.
class StationDisplay : public QDialog
{
    Q_OBJECT

public:
    StationDisplay(Engine &engine, QWidget *parent = nullptr);

    void refresh();

private:
    Engine &engine;
    QLabel *summary = nullptr;
    QTableWidget *table = nullptr;
    bool sized = false;
};
