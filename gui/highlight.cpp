#include "gui/mainwindow.h"

#include "core/base/settingswriter.h"
#include "core/engine/engine.h"
#include "gui/bandactivitywindow.h"
#include "gui/highlightrules.h"

#include <QInputDialog>
#include <QMessageBox>

void MainWindow::editHighlightCalls()
{
    QString text = calls.join(QLatin1Char('\n'));
    for (;;) {
        bool accepted = false;
        text = QInputDialog::getMultiLineText(this, QStringLiteral("Highlight Calls"),
                                              QStringLiteral("Enter up to 10 complete callsigns, one per line.\n"
                                                             "Matching decode rows will be highlighted yellow."),
                                              text, &accepted);
        if (!accepted)
            return;
        const HighlightEntry entry = parseHighlightEntry(text);
        if (!entry.badEntry.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Invalid Callsign"),
                                 QStringLiteral("\"%1\" is not a valid callsign entry. Use only "
                                                "letters, numbers, and /, with no spaces.")
                                     .arg(entry.badEntry));
            continue;
        }
        if (entry.calls.size() > maxHighlightCalls) {
            QMessageBox::warning(this, QStringLiteral("Too Many Callsigns"),
                                 QStringLiteral("Enter no more than 10 callsigns."));
            continue;
        }
        calls = entry.calls;
        runEngine.settings()->store(QStringLiteral("highlight/calls"), calls);
        rehighlightAllRows();
        if (bandActivityWindow)
            bandActivityWindow->rehighlight();
        return;
    }
}
