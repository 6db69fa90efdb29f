#pragma once

#include "core/decode/bandrows.h"

#include <QMainWindow>
#include <QPointer>

class ActivityWindow;
class BandActivityWindow;
class BridgeStatusWindow;
class Engine;
class QLabel;
class QMenu;
class QTableWidget;
class StationDisplay;
class StatusLogWindow;

// The program's top-level window: a view over the engine. It shows every
// channel's decodes in one table, the status line, and the menus that open
// the dialogs and monitoring windows; the engine does the work.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(Engine &engine, QWidget *parent = nullptr);
    ~MainWindow() override;

    Engine &engine() const { return runEngine; }
    // The rows the table shows, top to bottom.
    const QList<BandRow> &shownRows() const { return rows; }
    const QStringList &highlightCalls() const { return calls; }
    bool messageHasHighlightedCall(const QString &text) const;
    // The bands the table shows; empty for all.
    void showBands(const QStringList &bands);

    void showReceiverDialog();
    void showStatusLog();
    void showStationDisplay();
    void showBridgeStatus();
    void showBandActivity();
    void showActivity();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // menus.cpp
    void buildMenus();
    void buildDecoderMenu(QMenu *decoder);
    void buildBandMenu();
    void selectJt9Manually();
    void editMyCall();
    void openDataFolder();

    // decodetable.cpp
    void buildDecodeTable();
    void buildClearButton();
    void showDecodeRows();
    void highlightRow(int row);
    void rehighlightAllRows();

    // highlight.cpp
    void editHighlightCalls();

    // profiles.cpp
    void openProfile();
    void saveCurrentProfile();
    void saveProfileAs();

    // mainwindow.cpp
    void buildStatusBar();
    void updateStatusLine();
    void watchChannel(class ReceiverChannel *channel);
    void keepGeometry();

    Engine &runEngine;
    QTableWidget *decodeTable = nullptr;
    QLabel *statusLabel = nullptr;
    QMenu *bandMenu = nullptr;
    QList<BandRow> rows;
    QStringList shownBandList;
    QStringList calls;
    QPointer<StatusLogWindow> statusLogWindow;
    QPointer<StationDisplay> stationDisplay;
    QPointer<BridgeStatusWindow> bridgeStatusWindow;
    QPointer<BandActivityWindow> bandActivityWindow;
    QPointer<ActivityWindow> activityWindow;
};
