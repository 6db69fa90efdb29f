#include "app/clock.h"
#include "app/mainwindow.h"
#include "kiwi/evidencereport.h"
#include "store/savefile.h"

#include <QCoreApplication>

void MainWindow::writeSndEvidence()
{
    if (evidencePath.isEmpty() || sndFrames <= 0)
        return;
    const QString executable = QCoreApplication::applicationFilePath();
    const EvidenceFacts facts{Clock::now(), kiwiHost,  kiwiPort,      currentEndpointPath,
                              frequencyMhz, rxFrames,  sndFrames,     otherFrames,
                              rxBytes,      lastFrameSize, executable, fileDigestText(executable)};

    const FileSave save = saveWholeFile(evidencePath, evidenceReportText(facts).toUtf8(), QIODevice::Text);
    if (save.stage == FileSave::Stage::Open || save.stage == FileSave::Stage::Write)
        logActivity(QStringLiteral("Could not write live SND evidence: %1").arg(save.failure()));
    else if (save.stage == FileSave::Stage::Commit)
        logActivity(QStringLiteral("Could not commit live SND evidence: %1").arg(save.failure()));
    else
        logActivity(QStringLiteral("Live SND evidence updated: %1").arg(evidencePath));
}
