#include "gui/mainwindow.h"
#include "core/base/revision.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/base/settingsstore.h"

// One output for the whole run, so every datagram leaves from the same port.
void MainWindow::createPskReporter()
{
    pskReporter = new PskReporterOutput(QStringLiteral("TORV Farlisten %1").arg(programVersion()), this);
    connect(pskReporter, &PskReporterOutput::activity, this, [this](const QString &text) { logActivity(text); });
    startPskReporter(PskReporterSettings::read(openSettings()));
}

void MainWindow::startPskReporter(const PskReporterSettings &settings)
{
    if (!pskReporter->start(settings))
        return;
    logActivity(QStringLiteral("PSK Reporter spotting as %1 from %2 to %3:%4")
                    .arg(settings.call.toUpper(), settings.grid, settings.host())
                    .arg(settings.port()));
}

void MainWindow::stopPskReporter()
{
    if (!pskReporter->isRunning())
        return;
    pskReporter->stop();
    logActivity(QStringLiteral("PSK Reporter spotting stopped; %1 spots sent").arg(pskReporter->spotsSent()));
}

void MainWindow::applyPskReporterSettings(const PskReporterSettings &settings)
{
    QSettings store = openSettings();
    settings.write(store);
    tellSettingsSave(flushSettings(store));
    if (pskReporter->isRunning() && pskReporter->settings() == settings)
        return;
    stopPskReporter();
    startPskReporter(settings);
}
