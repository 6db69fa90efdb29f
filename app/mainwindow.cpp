#include "app/mainwindow.h"

#include "decode/capture.h"
#include "decode/slot.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TORV Farlisten"));
    resize(345, 245);
    setMinimumSize(345, 175);

    loadHighlightCalls();
    buildDecodeTable();
    buildClearButton();

    buildStatusBar();
    updateStatusLine();

    capture = new KiwiAudioCapture(this);
    capture->captureDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../capture"));
    capture->decodeDepth = decodeDepthFromSetting(
        QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")).value(QStringLiteral("decoder/depth"), 2));
    // The capture calls back from inside its own bookkeeping; the work runs
    // in a later turn of the event loop, on copies.
    capture->onSliceDecoded = [this](const QString &label, const QStringList &lines) {
        QMetaObject::invokeMethod(
            this, [this, label, lines] { handleSliceDecoded(label, lines); }, Qt::QueuedConnection);
    };

    loadStartupProfile();
    readFrequencyFile();

    startBridge();
}

MainWindow::~MainWindow()
{
    stopBridge();
}
