#include "app/mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TORV Farlisten"));
    resize(345, 245);
    setMinimumSize(345, 175);

    buildStatusBar();
    updateStatusLine();

    loadStartupProfile();
    readFrequencyFile();

    startWsjtxOutput();
}

MainWindow::~MainWindow()
{
    stopWsjtxOutput();
}
