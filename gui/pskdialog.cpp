#include "core/engine/engine.h"
#include "core/outputs/psksettings.h"
#include "gui/settingsform.h"
#include "core/link/receiverstatus.h"
#include "core/base/settingsstore.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void showPskReporterSettings(QWidget *parent, Engine &engine)
{
    // The receiver's own status page fills in what the user has not set.
    const ReceiverStatus status =
        engine.channels().isEmpty() ? ReceiverStatus() : engine.channels().first()->receiverStatus();
    const PskReporterSettings current = withReceiverDefaults(PskReporterSettings::read(openSettings()), status.grid,
                                                             status.name, status.antenna);

    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("PSK Reporter"));
    auto *layout = new QVBoxLayout(&dialog);

    QCheckBox *enabled = addNamedCheckBox(&dialog, layout, QStringLiteral("pskEnabled"),
                                          QStringLiteral("Send spots to PSK Reporter"), current.enabled);

    auto *form = new QFormLayout;
    QLineEdit *call = namedLineEdit(&dialog, QStringLiteral("pskCall"), current.call);
    form->addRow(QStringLiteral("Receiver callsign"), call);
    QLineEdit *grid = namedLineEdit(&dialog, QStringLiteral("pskGrid"), current.grid);
    grid->setPlaceholderText(QStringLiteral("FN42 or FN42hn"));
    form->addRow(QStringLiteral("Receiver locator"), grid);
    QLineEdit *antenna = namedLineEdit(&dialog, QStringLiteral("pskAntenna"), current.antenna);
    form->addRow(QStringLiteral("Antenna"), antenna);
    layout->addLayout(form);

    auto *note = new QLabel(QStringLiteral("Spots must carry the receiver's location, not your home's: "
                                           "give the locator of the KiwiSDR you listen through."),
                            &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);

    QCheckBox *test = addNamedCheckBox(&dialog, layout, QStringLiteral("pskTest"),
                                       QStringLiteral("Send to the test server"), current.test);
    test->setToolTip(QStringLiteral("PSK Reporter's test port logs the reports without storing them"));

    QLabel *problem = addProblemLabel(&dialog, layout, QStringLiteral("pskProblem"));

    QDialogButtonBox *buttons = addOkCancel(&dialog, layout);

    PskReporterSettings chosen = current;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        chosen.enabled = enabled->isChecked();
        chosen.call = call->text().trimmed().toUpper();
        chosen.grid = grid->text().trimmed();
        chosen.antenna = antenna->text().trimmed();
        chosen.test = test->isChecked();
        // Settings for later may be kept half done while spotting is off.
        problem->setText(chosen.enabled ? chosen.problem() : QString());
        if (problem->text().isEmpty())
            dialog.accept();
    });

    if (dialog.exec() == QDialog::Accepted)
        engine.applyPskReporterSettings(chosen);
}
