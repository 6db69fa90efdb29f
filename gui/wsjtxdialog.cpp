#include "core/engine/engine.h"
#include "gui/settingsform.h"
#include "core/outputs/wsjtxsettings.h"
#include "core/base/settingsstore.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

void showWsjtxUdpSettings(QWidget *parent, Engine &engine)
{
    const WsjtxUdpSettings current =
        WsjtxUdpSettings::read(openSettings());

    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("WSJT-X UDP Output"));
    auto *layout = new QVBoxLayout(&dialog);

    QCheckBox *enabled = addNamedCheckBox(&dialog, layout, QStringLiteral("udpEnabled"),
                                          QStringLiteral("Send decodes as WSJT-X UDP messages"), current.enabled);

    auto *form = new QFormLayout;
    QLineEdit *address = namedLineEdit(&dialog, QStringLiteral("udpAddress"), current.address);
    address->setToolTip(QStringLiteral("127.0.0.1 for programs on this computer, or a multicast "
                                       "group such as 239.255.0.1"));
    form->addRow(QStringLiteral("Server address"), address);
    auto *port = new QSpinBox(&dialog);
    port->setObjectName(QStringLiteral("udpPort"));
    port->setRange(1, 65535);
    port->setValue(current.port);
    form->addRow(QStringLiteral("Port"), port);
    QLineEdit *id = namedLineEdit(&dialog, QStringLiteral("udpId"), current.id);
    form->addRow(QStringLiteral("Id"), id);
    QLineEdit *myCall = namedLineEdit(&dialog, QStringLiteral("udpMyCall"), current.myCall);
    form->addRow(QStringLiteral("My call"), myCall);
    QLineEdit *myGrid = namedLineEdit(&dialog, QStringLiteral("udpMyGrid"), current.myGrid);
    form->addRow(QStringLiteral("My grid"), myGrid);
    layout->addLayout(form);

    QLabel *problem = addProblemLabel(&dialog, layout, QStringLiteral("udpProblem"));

    QDialogButtonBox *buttons = addOkCancel(&dialog, layout);

    WsjtxUdpSettings chosen;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        chosen = WsjtxUdpSettings{enabled->isChecked(),
                                  address->text().trimmed(),
                                  port->value(),
                                  id->text().trimmed(),
                                  myCall->text().trimmed().toUpper(),
                                  myGrid->text().trimmed()};
        problem->setText(chosen.problem());
        if (problem->text().isEmpty())
            dialog.accept();
    });

    if (dialog.exec() == QDialog::Accepted)
        engine.applyWsjtxUdpSettings(chosen);
}
