#include "app/mainwindow.h"

#include "decode/capture.h"
#include "decode/slot.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TORV Farlisten"));
    resize(345, 245);
    setMinimumSize(345, 175);

    buildStatusBar();
    updateStatusLine();

    capture = new KiwiAudioCapture(this);
    capture->captureDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../capture"));
    capture->decodeDepth = decodeDepthFromSetting(
        QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")).value(QStringLiteral("decoder/depth"), 2));

    loadStartupProfile();
    readFrequencyFile();

    QTimer::singleShot(0, this, [this] { findJt9(); });
}

MainWindow::~MainWindow() = default;
