#include "gui/mainwindow.h"
#include "core/base/frequency.h"
#include "core/base/savefile.h"

#include <QDir>
#include <QFile>

void MainWindow::readFrequencyFile()
{
    QFile file(frequencyFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    if (const auto mhz = parseFrequencyMhz(QString::fromUtf8(file.readAll())))
        frequencyMhz = *mhz;
}

void MainWindow::writeFrequencyFile()
{
    QDir().mkpath(dataFolder());
    const FileSave save = saveWholeFile(frequencyFilePath(), formatFrequencyMhz(frequencyMhz).toUtf8(), QIODevice::Text);
    if (!save.saved())
        logActivity(QStringLiteral("Frequency file save failed: %1").arg(save.failure()));
}
