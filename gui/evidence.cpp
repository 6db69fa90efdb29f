#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/link/evidencereport.h"
#include "core/base/savefile.h"

#include <QCoreApplication>

void MainWindow::writeSndEvidence()
{
    if (evidencePath.isEmpty() || sndFrames <= 0)
        return;
    const QString executable = QCoreApplication::applicationFilePath();
    const EvidenceFacts facts{Clock::now(), kiwiHost,  kiwiPort,      currentEndpointPath,
                              frequencyMhz, rxFrames,  sndFrames,     otherFrames,
                              rxBytes,      lastFrameSize, executable, fileDigestText(executable)};

    // The report is written every few seconds: a folder that takes none is
    // told once for each kind of failure, and again after a write worked.
    const FileSave save = saveWholeFile(evidencePath, evidenceReportText(facts).toUtf8(), QIODevice::Text);
    switch (save.stage) {
    case FileSave::Stage::Open:
    case FileSave::Stage::Write:
        if (evidenceWrites.begins())
            logActivity(QStringLiteral("Could not write live SND evidence: %1").arg(save.failure()));
        return;
    case FileSave::Stage::Commit:
        if (evidenceCommits.begins())
            logActivity(QStringLiteral("Could not commit live SND evidence: %1").arg(save.failure()));
        return;
    case FileSave::Stage::Saved:
        evidenceWrites.ended();
        evidenceCommits.ended();
        logActivity(QStringLiteral("Live SND evidence updated: %1").arg(evidencePath));
        return;
    }
}
