#include "gui/mainwindow.h"

#include "core/decode/capture.h"
#include "core/decode/slot.h"
#include "core/base/settingsstore.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

const QString depthKey = QStringLiteral("decoder/depth");

// Adds an entry whose command runs on the window.
template <typename Command>
QAction *addCommand(QMenu *menu, const QString &text, MainWindow *window, Command command)
{
    QAction *action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, window, command);
    return action;
}

} // namespace

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    addCommand(file, QStringLiteral("Open Profile..."), this, [this] { openProfile(); });
    addCommand(file, QStringLiteral("Save Profile"), this, [this] { saveCurrentProfile(); });
    addCommand(file, QStringLiteral("Save Profile As..."), this, [this] { saveProfileAs(); });
    file->addSeparator();
    QAction *decodeLogEntry = file->addAction(QStringLiteral("Write Decode Log (ALL.TXT)"));
    decodeLogEntry->setCheckable(true);
    decodeLogEntry->setChecked(decodeLogSetting());
    connect(decodeLogEntry, &QAction::toggled, this, [this](bool on) { setDecodeLogEnabled(on); });
    addCommand(file, QStringLiteral("Open Data Folder"), this, [this] { openDataFolder(); });
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    addCommand(settings, QStringLiteral("Kiwi Receiver..."), this, [this] { showReceiverDialog(); });
    addCommand(settings, QStringLiteral("Disconnect Receiver"), this,
               [this] { disconnectReceiver(true); });
    QAction *reconnect = settings->addAction(QStringLiteral("Reconnect Automatically"));
    reconnect->setCheckable(true);
    reconnect->setChecked(readSetting(QStringLiteral("receiver/autoReconnect"), false).toBool());
    connect(reconnect, &QAction::toggled, this, [this](bool on) { setAutoReconnect(on); });
    QAction *failoverEntry = settings->addAction(QStringLiteral("Move to the Next Good Receiver"));
    failoverEntry->setCheckable(true);
    failoverEntry->setChecked(readSetting(QStringLiteral("receiver/failover"), false).toBool());
    connect(failoverEntry, &QAction::toggled, this, [this](bool on) { setFailover(on); });
    settings->addSeparator();
    addCommand(settings, QStringLiteral("Highlight Calls..."), this, [this] { editHighlightCalls(); });
    settings->addSeparator();
    buildDecodeMenu(settings->addMenu(QStringLiteral("Decode")));
    buildDecoderMenu(settings->addMenu(QStringLiteral("Decoder")));

    QMenu *bridge = settings->addMenu(QStringLiteral("Bridge"));
    addCommand(bridge, QStringLiteral("Start Local WSJT Bridge"), this, [this] { startBridgeCommand(); });
    addCommand(bridge, QStringLiteral("Stop Local WSJT Bridge"), this, [this] { stopBridgeCommand(); });
    addCommand(bridge, QStringLiteral("Test WSJT Attachment"), this, [this] { testWsjtAttachment(); });
    addCommand(bridge, QStringLiteral("WSJT-X UDP Output..."), this, [this] { showWsjtxUdpSettings(); });
    addCommand(bridge, QStringLiteral("PSK Reporter..."), this, [this] { showPskReporterSettings(); });

    QMenu *view = settings->addMenu(QStringLiteral("View"));
    addCommand(view, QStringLiteral("Status Log"), this, [this] { showStatusLog(); });
    addCommand(view, QStringLiteral("Station Display"), this, [this] { showStationDisplay(); });
    addCommand(view, QStringLiteral("Bridge Status"), this, [this] { showBridgeStatus(); });
    addCommand(view, QStringLiteral("Band Activity"), this, [this] { showBandActivity(); });

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, QStringLiteral("Help / About TORV Farlisten"), this, [this] { showHelpAbout(); });
}

// The decode monitor entries are shown for familiarity but carry no command:
// capture and decoding run by themselves while a receiver streams.
void MainWindow::buildDecodeMenu(QMenu *decode)
{
    for (const char *text : {"Start Decode Monitor", "Stop Decode Monitor", "Test jt9.exe",
                             "Run Live FT8 Slot Decode", "Stop Automatic FT8 Decode"})
        decode->addAction(QLatin1String(text));
    decode->addSeparator();
    decode->addAction(QStringLiteral("Start SND Capture"));
    decode->addAction(QStringLiteral("Stop / Save SND Capture"));
}

void MainWindow::buildDecoderMenu(QMenu *decoder)
{
    const int stored = decodeDepthFromSetting(readSetting(depthKey, 2));
    auto *depths = new QActionGroup(this);
    depths->setExclusive(true);
    const QStringList texts = {QStringLiteral("1 Decode Pass (Fastest)"),
                               QStringLiteral("2 Decode Passes (Recommended)"),
                               QStringLiteral("3 Decode Passes (Deep)")};
    for (int depth = 1; depth <= texts.size(); ++depth) {
        QAction *action = decoder->addAction(texts.at(depth - 1));
        action->setCheckable(true);
        action->setData(depth);
        action->setChecked(depth == stored);
        depths->addAction(action);
    }
    decoder->addSeparator();
    QAction *delay = decoder->addAction(QStringLiteral("Correct Receiver Delay"));
    delay->setCheckable(true);
    delay->setChecked(delayCorrectionEnabled());
    connect(delay, &QAction::toggled, this, [this](bool on) { setDelayCorrection(on); });
    decoder->addSeparator();
    addCommand(decoder, QStringLiteral("Select Installed jt9.exe..."), this,
               [this] { selectJt9Manually(); });
    connect(depths, &QActionGroup::triggered, this, [this](QAction *action) { chooseDecodeDepth(action); });
}

void MainWindow::chooseDecodeDepth(QAction *action)
{
    const int depth = action->data().toInt();
    if (depth < 1 || depth > 3)
        return;
    if (capture)
        capture->decodeDepth = depth;
    storeSetting(depthKey, depth);
}
