#include "app/mainwindow.h"
#include "bridge/wsjtxsettings.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit *textField(QDialog *dialog, const QString &name, const QString &text)
{
    auto *field = new QLineEdit(text, dialog);
    field->setObjectName(name);
    return field;
}

} // namespace

void MainWindow::showWsjtxUdpSettings()
{
    const WsjtxUdpSettings current =
        WsjtxUdpSettings::read(QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")));

    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("WSJT-X UDP Output"));
    auto *layout = new QVBoxLayout(&dialog);

    auto *enabled = new QCheckBox(QStringLiteral("Send decodes as WSJT-X UDP messages"), &dialog);
    enabled->setObjectName(QStringLiteral("udpEnabled"));
    enabled->setChecked(current.enabled);
    layout->addWidget(enabled);

    auto *form = new QFormLayout;
    QLineEdit *address = textField(&dialog, QStringLiteral("udpAddress"), current.address);
    address->setToolTip(QStringLiteral("127.0.0.1 for programs on this computer, or a multicast "
                                       "group such as 239.255.0.1"));
    form->addRow(QStringLiteral("Server address"), address);
    auto *port = new QSpinBox(&dialog);
    port->setObjectName(QStringLiteral("udpPort"));
    port->setRange(1, 65535);
    port->setValue(current.port);
    form->addRow(QStringLiteral("Port"), port);
    QLineEdit *id = textField(&dialog, QStringLiteral("udpId"), current.id);
    form->addRow(QStringLiteral("Id"), id);
    QLineEdit *myCall = textField(&dialog, QStringLiteral("udpMyCall"), current.myCall);
    form->addRow(QStringLiteral("My call"), myCall);
    QLineEdit *myGrid = textField(&dialog, QStringLiteral("udpMyGrid"), current.myGrid);
    form->addRow(QStringLiteral("My grid"), myGrid);
    layout->addLayout(form);

    auto *problem = new QLabel(&dialog);
    problem->setObjectName(QStringLiteral("udpProblem"));
    problem->setWordWrap(true);
    layout->addWidget(problem);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);

    WsjtxUdpSettings chosen;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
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
        applyWsjtxUdpSettings(chosen);
}
