#include "app/mainwindow.h"
#include "store/frequency.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

void MainWindow::readFrequencyFile()
{
    QFile file(frequencyFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Text that is no frequency in range leaves frequencyMhz as it was, like a missing file.
    if (const auto mhz = parseFrequencyMhz(QString::fromUtf8(file.readAll())))
        frequencyMhz = *mhz;
}

void MainWindow::writeFrequencyFile()
{
    if (!QDir().mkpath(dataFolder()))
        return;
    QSaveFile file(frequencyFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(formatFrequencyMhz(frequencyMhz).toUtf8());
    file.commit();
}
