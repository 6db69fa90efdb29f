#include "app/clock.h"
#include "app/mainwindow.h"
#include "kiwi/evidencereport.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

void MainWindow::writeSndEvidence()
{
    if (evidencePath.isEmpty() || sndFrames <= 0)
        return;
    const QString executable = QCoreApplication::applicationFilePath();
    const EvidenceFacts facts{Clock::now(), kiwiHost,  kiwiPort,      currentEndpointPath,
                              frequencyMhz, rxFrames,  sndFrames,     otherFrames,
                              rxBytes,      lastFrameSize, executable, fileDigestText(executable)};

    QSaveFile file(evidencePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        logActivity(QStringLiteral("Could not write live SND evidence: %1").arg(file.errorString()));
        return;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << evidenceReportText(facts);
    stream.flush();
    if (!file.commit())
        logActivity(QStringLiteral("Could not commit live SND evidence: %1").arg(file.errorString()));
    else
        logActivity(QStringLiteral("Live SND evidence updated: %1").arg(evidencePath));
}
