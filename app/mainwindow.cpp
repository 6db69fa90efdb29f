#include "app/mainwindow.h"

#include "decode/capture.h"
#include "decode/slot.h"
#include "store/settingsstore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

namespace {

// A capture callback that hands a copy of the batch to the window's handler in
// a later turn of the event loop, after the capture has finished its own
// bookkeeping for the slot.
KiwiAudioCapture::DecodeCallback postedTo(MainWindow *window,
                                          void (MainWindow::*handler)(const QString &, const QStringList &))
{
    return [window, handler](const QString &label, const QStringList &lines) {
        QMetaObject::invokeMethod(
            window, [window, handler, label, lines] { (window->*handler)(label, lines); },
            Qt::QueuedConnection);
    };
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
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
    capture->onSliceDecoded = postedTo(this, &MainWindow::handleSliceDecoded);
    capture->onSlotDecoded = postedTo(this, &MainWindow::showDecodeBatch);
    // Queued like the batches, so a slot's decodes go out before the Status
    // that ends its decode.
    capture->onDecodingChanged = [this] {
        const bool decoding = capture->decoding();
        QMetaObject::invokeMethod(
            this, [this, decoding] { sendWsjtxStatus(decoding); }, Qt::QueuedConnection);
    };
    capture->slotTiming.delay.setEnabled(delayCorrectionEnabled());

    probeTimer = new QTimer(this);
    probeTimer->setSingleShot(true);
    connect(probeTimer, &QTimer::timeout, this, [this] { onProbeTimeout(); });
    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    connect(reconnectTimer, &QTimer::timeout, this, [this] { reconnectNow(); });
    loadReconnectSettings();
    sndEndpointPaths = QStringList{QStringLiteral("/kiwi/0/SND"), QStringLiteral("/kiwi/1/SND"),
                                   QStringLiteral("/kiwi/2/SND"), QStringLiteral("/kiwi/3/SND")};

    loadStartupProfile();
    readFrequencyFile();

    QTimer::singleShot(0, this, [this] { findJt9(); });

    startBridge();
    startWsjtxOutput();
}

MainWindow::~MainWindow()
{
    stopBridge();
    disconnectReceiver(false);
    stopWsjtxOutput();
    // Close the monitoring windows while the window is still whole: their
    // destruction handlers clear its pointers to them.
    delete stationDialog;
    delete statusLogDialog;
    delete bridgeStatusDialog;
}
