#pragma once

#include <QDialog>

class Engine;
class QLabel;

// The local bridge's state: whether it listens, its clients and its last
// output, refreshed while the window is open.
class BridgeStatusWindow : public QDialog
{
    Q_OBJECT

public:
    BridgeStatusWindow(Engine &engine, QWidget *parent = nullptr);

    void refresh();
    // "Test WSJT Attachment": the bridge's state in a message box.
    static void testAttachment(Engine &engine, QWidget *parent);

private:
    Engine &engine;
    QLabel *label = nullptr;
};
