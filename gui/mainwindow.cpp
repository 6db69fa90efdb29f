#include "gui/mainwindow.h"

#include "core/base/settingsstore.h"
#include "core/base/settingswriter.h"
#include "core/base/statusline.h"
#include "core/engine/engine.h"
#include "gui/activitywindow.h"
#include "gui/appfont.h"
#include "gui/bandactivitywindow.h"
#include "gui/bridgestatuswindow.h"
#include "gui/highlightrules.h"
#include "gui/receiverdialog.h"
#include "gui/stationdisplay.h"
#include "gui/statuslogwindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");

} // namespace

MainWindow::MainWindow(Engine &engine, QWidget *parent) : QMainWindow(parent), runEngine(engine)
{
    setWindowTitle(QStringLiteral("TORV Farlisten"));
    resize(345, 245);
    setMinimumSize(345, 175);
    calls = loadedHighlightCalls(readSetting(QStringLiteral("highlight/calls")).toStringList());
    buildMenus();
    buildDecodeTable();
    buildClearButton();
    buildStatusBar();
    restoreGeometry(readSetting(geometryKey).toByteArray());

    connect(&engine, &Engine::statusLineChanged, this, &MainWindow::updateStatusLine);
    connect(&engine, &Engine::channelAdded, this, &MainWindow::watchChannel);
    connect(&engine, &Engine::channelsChanged, this, [this] {
        buildBandMenu();
        showDecodeRows();
    });
    for (ReceiverChannel *channel : engine.channels())
        watchChannel(channel);
    buildBandMenu();
    updateStatusLine();
}

MainWindow::~MainWindow()
{
    delete bandActivityWindow;
    delete stationDisplay;
    delete statusLogWindow;
    delete bridgeStatusWindow;
    delete activityWindow;
}

void MainWindow::watchChannel(ReceiverChannel *channel)
{
    // Queued, as every subscriber of the decodes: the channel has finished
    // its bookkeeping for the slot when the table shows it.
    connect(channel, &ReceiverChannel::historyChanged, this, &MainWindow::showDecodeRows, Qt::QueuedConnection);
    connect(channel, &ReceiverChannel::captureFailed, this,
            [this] { setWindowTitle(QStringLiteral("TORV Farlisten (ADPCM WAV Failed)")); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    keepGeometry();
    QMainWindow::closeEvent(event);
}

void MainWindow::keepGeometry()
{
    runEngine.settings()->store(geometryKey, saveGeometry());
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->clearMessage();
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: 0px; }"));

    statusLabel = new QLabel(bar);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setContentsMargins(0, 0, 0, 0);
    statusLabel->setMinimumWidth(0);
    statusLabel->setWordWrap(false);
    statusLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QFont font = statusLabel->font();
    font.setWeight(QFont::Normal);
    const int availableWidth = qMax(250, minimumWidth() - 10);
    font.setPointSizeF(fittedPointSize(font, statusReferenceText(), availableWidth));
    statusLabel->setFont(font);

    bar->setFixedHeight(qMax(18, QFontMetrics(font).height() + 6));
    bar->addWidget(statusLabel, 1);
    bar->show();
}

void MainWindow::updateStatusLine()
{
    const QList<ReceiverChannel *> channels = runEngine.channels();
    const QString text = channels.size() > 1
                             ? channelsStatusLineText(runEngine.connectedChannels(), int(channels.size()),
                                                      runEngine.bridgeClientCount(), runEngine.sessionDecodes())
                             : statusLineText(runEngine.connectedChannels() > 0, runEngine.bridgeClientCount(),
                                              runEngine.sessionDecodes());
    if (statusLabel->text() != text)
        statusLabel->setText(text);
}

void MainWindow::showReceiverDialog()
{
    ReceiverDialog dialog(runEngine, this);
    dialog.exec();
}

template <typename Window>
static Window *openMonitor(QPointer<Window> &window, MainWindow *main)
{
    if (!window)
        window = new Window(main->engine(), main);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MainWindow::showStatusLog()
{
    openMonitor(statusLogWindow, this);
}

// Shown again, the open display shows the run as it is now, not as it was
// at its last refresh.
void MainWindow::showStationDisplay()
{
    if (stationDisplay)
        stationDisplay->refresh();
    openMonitor(stationDisplay, this);
}

void MainWindow::showBridgeStatus()
{
    openMonitor(bridgeStatusWindow, this);
}

void MainWindow::showBandActivity()
{
    openMonitor(bandActivityWindow, this)->setHighlight([this](const QString &text) {
        return messageHasHighlightedCall(text);
    });
}

void MainWindow::showActivity()
{
    openMonitor(activityWindow, this);
}

bool MainWindow::messageHasHighlightedCall(const QString &text) const
{
    return messageHasCall(text, calls);
}
