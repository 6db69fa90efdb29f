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

    probeTimer = new QTimer(this);
    probeTimer->setSingleShot(true);
    connect(probeTimer, &QTimer::timeout, this, [this] { onProbeTimeout(); });
    sndEndpointPaths = QStringList{QStringLiteral("/kiwi/0/SND"), QStringLiteral("/kiwi/1/SND"),
                                   QStringLiteral("/kiwi/2/SND"), QStringLiteral("/kiwi/3/SND")};

    loadStartupProfile();
    readFrequencyFile();
}

MainWindow::~MainWindow()
{
    disconnectReceiver(false);
}
