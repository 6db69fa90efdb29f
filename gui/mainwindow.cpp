#include "gui/mainwindow.h"

#include "core/base/clock.h"
#include "core/engine/commandline.h"
#include "core/base/revision.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/outputs/wsjtxudpoutput.h"
#include "core/decode/capture.h"
#include "core/decode/slot.h"
#include "core/outputs/decodelog.h"
#include "core/base/settingsstore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(StartOptions(), parent)
{
}

MainWindow::MainWindow(const StartOptions &options, QWidget *parent)
    : QMainWindow(parent)
{
    headless = options.headless;
    setWindowTitle(QStringLiteral("TORV Farlisten"));
    resize(345, 245);
    setMinimumSize(345, 175);

    loadHighlightCalls();
    buildMenus();
    buildDecodeTable();
    buildClearButton();

    buildStatusBar();
    updateStatusLine();

    capture = new KiwiAudioCapture(this);
    capture->captureDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../capture"));
    capture->decodeDepth = decodeDepthFromSetting(readSetting(QStringLiteral("decoder/depth"), 2));
    capture->slotTiming.delay.setEnabled(delayCorrectionEnabled());
    // The window's one channel is the output's one client, so it sends under
    // the configured id; its label is never shown.
    wsjtxOutput = new WsjtxUdpOutput(buildRevision(), this);
    wsjtxOutput->addClient(QString(), Wsjtx::dialFrequencyHz(frequencyMhz), Mode::Ft8);
    connect(wsjtxOutput, &WsjtxUdpOutput::activity, this, [this](const QString &text) { logActivity(text); });
    connect(wsjtxOutput, &WsjtxUdpOutput::replayRequested, this, [this] { answerWsjtxReplay(); });
    decodeLog = new DecodeLog(decodeLogPath(), this);
    connect(decodeLog, &DecodeLog::activity, this, [this](const QString &text) { logActivity(text); });
    decodeLog->setEnabled(decodeLogSetting());
    createPskReporter();

    // Every consumer of the decodes subscribes here, and a new output is one
    // more line. Each connection is queued: its handler runs in a later turn
    // of the event loop, after the capture has finished its bookkeeping for
    // the slot, and the handlers run in the order the capture reported, so a
    // slice's records come before its slot's, and a slot's Decodes before
    // the Status that ends its decode. A subscriber that is gone gets
    // nothing.
    connect(capture, &KiwiAudioCapture::sliceDecoded, this, &MainWindow::handleSliceDecoded,
            Qt::QueuedConnection);
    connect(capture, &KiwiAudioCapture::slotDecoded, this, &MainWindow::showDecodeBatch,
            Qt::QueuedConnection);
    connect(capture, &KiwiAudioCapture::slotDecoded, wsjtxOutput,
            [this](qint64 slotMs, const QList<Ft8Decode> &decodes) { wsjtxOutput->sendSlotDecodes(QString(), slotMs, decodes); },
            Qt::QueuedConnection);
    connect(capture, &KiwiAudioCapture::decodingChanged, wsjtxOutput,
            [this](bool decoding) {
                wsjtxOutput->setClientDial(QString(), Wsjtx::dialFrequencyHz(frequencyMhz));
                wsjtxOutput->sendStatus(QString(), decoding);
            },
            Qt::QueuedConnection);
    connect(capture, &KiwiAudioCapture::slotDecoded, decodeLog,
            [this](qint64 slotMs, const QList<Ft8Decode> &decodes) {
                decodeLog->write(slotMs, decodes, frequencyMhz, Mode::Ft8);
            },
            Qt::QueuedConnection);
    connect(capture, &KiwiAudioCapture::slotDecoded, pskReporter,
            [this](qint64 slotMs, const QList<Ft8Decode> &decodes) {
                pskReporter->addSlot(slotMs, decodes, frequencyMhz, Mode::Ft8);
            },
            Qt::QueuedConnection);
    connect(capture, &KiwiAudioCapture::slotDecoded, this, &MainWindow::showBandActivityDecodes,
            Qt::QueuedConnection);
    // The audio is no decode: it is drawn as it comes.
    connect(capture, &KiwiAudioCapture::audioConverted, this, &MainWindow::showBandActivityAudio);

    probeTimer = new QTimer(this);
    probeTimer->setSingleShot(true);
    connect(probeTimer, &QTimer::timeout, this, [this] { onProbeTimeout(); });
    frameLogTimer = new QTimer(this);
    frameLogTimer->setSingleShot(true);
    connect(frameLogTimer, &QTimer::timeout, this, [this] { tellHeldFrames(Clock::nowMs()); });
    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which on a wait of minutes
    // is seconds before the planned attempt.
    reconnectTimer->setTimerType(Qt::PreciseTimer);
    connect(reconnectTimer, &QTimer::timeout, this, [this] { reconnectNow(); });
    loadReconnectSettings();
    sndEndpointPaths = QStringList{QStringLiteral("/kiwi/0/SND"), QStringLiteral("/kiwi/1/SND"),
                                   QStringLiteral("/kiwi/2/SND"), QStringLiteral("/kiwi/3/SND")};

    loadStartupProfile();
    readFrequencyFile();
    // A run whose profile cannot be loaded ends at once and starts nothing.
    if (!openStartProfile(options.profilePath))
        return;

    QTimer::singleShot(0, this, [this] { findJt9(); });

    startBridge();
    startWsjtxOutput();
    if (options.connect)
        connectOnceTheLoopRuns();
}

MainWindow::~MainWindow()
{
    stopBridge();
    disconnectReceiver(false);
    stopWsjtxOutput();
    stopPskReporter();
    // Close the monitoring windows while the window is still whole: their
    // destruction handlers clear its pointers to them.
    saveBandActivitySettings();
    delete bandActivityDialog;
    delete stationDialog;
    delete statusLogDialog;
    delete bridgeStatusDialog;
}
