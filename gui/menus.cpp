#include "gui/mainwindow.h"

#include "core/base/platform.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "gui/bridgestatuswindow.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

void showWsjtxUdpSettings(QWidget *parent, Engine &engine);
void showPskReporterSettings(QWidget *parent, Engine &engine);
void showHelpAbout(QWidget *parent);

namespace {

// Adds an entry whose command runs on the window.
template <typename Command>
QAction *addCommand(QMenu *menu, const QString &text, MainWindow *window, Command command)
{
    QAction *action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, window, command);
    return action;
}

template <typename Toggle>
QAction *addToggle(QMenu *menu, const QString &text, bool on, MainWindow *window, Toggle toggle)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(on);
    QObject::connect(action, &QAction::toggled, window, toggle);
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
    addToggle(file, QStringLiteral("Write Decode Log (ALL.TXT)"), runEngine.decodeLogEnabled(), this,
              [this](bool on) { runEngine.setDecodeLogEnabled(on); });
    addCommand(file, QStringLiteral("Open Data Folder"), this, [this] { openDataFolder(); });
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    addCommand(settings, QStringLiteral("Kiwi Receiver..."), this, [this] { showReceiverDialog(); });
    addCommand(settings, QStringLiteral("Disconnect Receiver"), this, [this] { runEngine.disconnectChannels(true); });
    addToggle(settings, QStringLiteral("Reconnect Automatically"), runEngine.autoReconnect(), this,
              [this](bool on) { runEngine.setAutoReconnect(on); });
    addToggle(settings, QStringLiteral("Move to the Next Good Receiver"), runEngine.failover(), this,
              [this](bool on) { runEngine.setFailover(on); });
    settings->addSeparator();
    addCommand(settings, QStringLiteral("Highlight Calls..."), this, [this] { editHighlightCalls(); });
    settings->addSeparator();
    // The decode monitor entries are shown for familiarity but carry no
    // command: capture and decoding run by themselves while a receiver streams.
    QMenu *decode = settings->addMenu(QStringLiteral("Decode"));
    for (const char *text : {"Start Decode Monitor", "Stop Decode Monitor", "Test jt9.exe", "Run Live FT8 Slot Decode",
                             "Stop Automatic FT8 Decode"})
        decode->addAction(QLatin1String(text));
    decode->addSeparator();
    decode->addAction(QStringLiteral("Start SND Capture"));
    decode->addAction(QStringLiteral("Stop / Save SND Capture"));
    buildDecoderMenu(settings->addMenu(QStringLiteral("Decoder")));

    QMenu *bridge = settings->addMenu(QStringLiteral("Bridge"));
    addCommand(bridge, QStringLiteral("Start Local WSJT Bridge"), this, [this] { runEngine.startBridge(); });
    addCommand(bridge, QStringLiteral("Stop Local WSJT Bridge"), this, [this] { runEngine.stopBridge(); });
    addCommand(bridge, QStringLiteral("Test WSJT Attachment"), this,
               [this] { BridgeStatusWindow::testAttachment(runEngine, this); });
    addCommand(bridge, QStringLiteral("WSJT-X UDP Output..."), this, [this] { showWsjtxUdpSettings(this, runEngine); });
    addCommand(bridge, QStringLiteral("PSK Reporter..."), this, [this] { showPskReporterSettings(this, runEngine); });

    QMenu *view = settings->addMenu(QStringLiteral("View"));
    addCommand(view, QStringLiteral("Status Log"), this, [this] { showStatusLog(); });
    addCommand(view, QStringLiteral("Station Display"), this, [this] { showStationDisplay(); });
    addCommand(view, QStringLiteral("Bridge Status"), this, [this] { showBridgeStatus(); });
    addCommand(view, QStringLiteral("Band Activity"), this, [this] { showBandActivity(); });
    addCommand(view, QStringLiteral("Activity"), this, [this] { showActivity(); });
    bandMenu = view->addMenu(QStringLiteral("Show Bands"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, QStringLiteral("Help / About TORV Farlisten"), this, [this] { showHelpAbout(this); });
}

void MainWindow::buildDecoderMenu(QMenu *decoder)
{
    const DecodeSettings stored = runEngine.decodeSettings();
    auto *depths = new QActionGroup(this);
    depths->setExclusive(true);
    const QStringList texts = {QStringLiteral("1 Decode Pass (Fastest)"), QStringLiteral("2 Decode Passes (Recommended)"),
                               QStringLiteral("3 Decode Passes (Deep)")};
    for (int depth = 1; depth <= texts.size(); ++depth) {
        QAction *action = decoder->addAction(texts.at(depth - 1));
        action->setCheckable(true);
        action->setData(depth);
        action->setChecked(depth == stored.depth);
        depths->addAction(action);
    }
    connect(depths, &QActionGroup::triggered, this, [this](QAction *action) {
        DecodeSettings settings = runEngine.decodeSettings();
        settings.depth = qBound(1, action->data().toInt(), 3);
        runEngine.setDecodeSettings(settings);
    });
    decoder->addSeparator();
    addToggle(decoder, QStringLiteral("Correct Receiver Delay"), stored.delayCorrection, this, [this](bool on) {
        DecodeSettings settings = runEngine.decodeSettings();
        settings.delayCorrection = on;
        runEngine.setDecodeSettings(settings);
    });
    addToggle(decoder, QStringLiteral("Early Decodes"), stored.earlyDecodes, this, [this](bool on) {
        DecodeSettings settings = runEngine.decodeSettings();
        settings.earlyDecodes = on;
        runEngine.setDecodeSettings(settings);
    });
    addCommand(decoder, QStringLiteral("My Call..."), this, [this] { editMyCall(); });
    decoder->addSeparator();
    addCommand(decoder, QStringLiteral("Select Installed jt9.exe..."), this, [this] { selectJt9Manually(); });
}

// One entry per channel, shown only when there is more than one.
void MainWindow::buildBandMenu()
{
    bandMenu->clear();
    const QList<ReceiverChannel *> channels = runEngine.channels();
    bandMenu->menuAction()->setVisible(channels.size() > 1);
    for (const ReceiverChannel *channel : channels) {
        const QString band = channel->label();
        const bool shown = shownBandList.isEmpty() || shownBandList.contains(band);
        addToggle(bandMenu, band, shown, this, [this] {
            QStringList bands;
            for (const QAction *action : bandMenu->actions()) {
                if (action->isChecked())
                    bands << action->text();
            }
            showBands(bands.size() == bandMenu->actions().size() ? QStringList() : bands);
        });
    }
}

// One call for PSK Reporter and for jt9: a-priori decoding tries messages
// to the listener's own call only, never to calls that are not theirs.
void MainWindow::editMyCall()
{
    QString call = runEngine.decodeSettings().myCall;
    for (;;) {
        bool accepted = false;
        call = QInputDialog::getText(this, QStringLiteral("My Call"),
                                     QStringLiteral("Your own callsign, for PSK Reporter and for decoding "
                                                    "replies to you. Leave it empty if you have none."),
                                     QLineEdit::Normal, call, &accepted);
        if (!accepted || runEngine.setMyCall(call))
            return;
        QMessageBox::warning(this, QStringLiteral("Invalid Callsign"),
                             QStringLiteral("\"%1\" is not a valid callsign.").arg(call));
    }
}

void MainWindow::selectJt9Manually()
{
    const Jt9Platform &platform = currentJt9Platform();
    const QString current = runEngine.jt9Path();
    const QString startFolder = current.trimmed().isEmpty() ? QDir::rootPath() : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Select Installed WSJT jt9.exe"),
                                                        startFolder, platform.dialogFilter);
    if (chosen.isEmpty()) {
        runEngine.tell(QStringLiteral("Manual jt9.exe selection cancelled."));
        return;
    }
    QString error;
    if (!runEngine.chooseJt9(chosen, &error)) {
        QMessageBox::warning(this, QStringLiteral("Invalid WSJT Decoder"), error);
        return;
    }
    QMessageBox::information(this, QStringLiteral("WSJT Decoder Selected"),
                             QStringLiteral("Installed jt9.exe selected and saved:\n\n%1")
                                 .arg(QDir::toNativeSeparators(runEngine.jt9Path())));
}

// The folder may not exist yet before anything was saved; a file manager
// shown a missing folder shows an error instead.
void MainWindow::openDataFolder()
{
    QDir().mkpath(DataPaths::dataFolder());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(DataPaths::dataFolder())))
        runEngine.tell(QStringLiteral("Could not open the data folder %1").arg(DataPaths::dataFolder()));
}
