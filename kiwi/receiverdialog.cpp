#include "app/mainwindow.h"
#include "kiwi/goodreceiverfile.h"
#include "kiwi/receiverdialog.h"
#include "kiwi/receiversettings.h"
#include "store/frequency.h"
#include "store/settingsstore.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVariantMap>

namespace {

QLabel *newConnectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setMinimumWidth(270);
    label->setMinimumHeight(68);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(7);
    return label;
}

void fillBandList(QComboBox *list, double mhz)
{
    for (const BandPreset &preset : bandPresets())
        list->addItem(preset.text(), preset.mhz);
    list->addItem(customFrequencyText());
    list->setCurrentIndex(bandListIndex(mhz));
}

} // namespace

void MainWindow::showReceiverDialog()
{
    readFrequencyFile();

    // Held weakly, so a dialog already gone when exec returns is not deleted twice.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setWindowTitle(QStringLiteral("Kiwi Receiver"));
    dialog->resize(760, 315);
    dialog->setMinimumSize(700, 295);

    ReceiverDialogWidgets widgets;
    widgets.hostField = new QLineEdit(kiwiHost, dialog);
    widgets.portField = new QLineEdit(QString::number(kiwiPort), dialog);
    widgets.connectionLabel = newConnectionLabel(receiverStatusText(), dialog);
    receiverStatusLabel = widgets.connectionLabel;
    widgets.bandList = new QComboBox(dialog);
    widgets.mhzField = new QLineEdit(formatFrequencyMhz(frequencyMhz), dialog);
    widgets.goodReceiverList = new QComboBox(dialog);
    widgets.removeButton = new QPushButton(QStringLiteral("Remove Selected"), dialog);
    widgets.removeButton->setEnabled(false);
    auto *help = new QLabel(QStringLiteral("Choose a preset or type any frequency. Connected is "
                                           "shown only after real Kiwi SND audio data arrives."),
                            dialog);
    help->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton *apply = buttons->addButton(QStringLiteral("Apply and Connect"),
                                            QDialogButtonBox::AcceptRole);
    QPushButton *disconnect = buttons->addButton(QStringLiteral("Disconnect"),
                                                 QDialogButtonBox::ActionRole);

    auto *grid = new QGridLayout(dialog);
    grid->addWidget(new QLabel(QStringLiteral("Receiver:"), dialog), 0, 0);
    grid->addWidget(widgets.hostField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), dialog), 0, 2);
    grid->addWidget(widgets.portField, 0, 3);
    grid->addWidget(widgets.connectionLabel, 0, 4, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Band:"), dialog), 1, 0);
    grid->addWidget(widgets.bandList, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("MHz:"), dialog), 1, 2);
    grid->addWidget(widgets.mhzField, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Good receivers:"), dialog), 2, 0);
    grid->addWidget(widgets.goodReceiverList, 2, 1, 1, 3);
    grid->addWidget(widgets.removeButton, 2, 4);
    grid->addWidget(help, 3, 0, 1, 5);
    grid->addWidget(buttons, 4, 0, 1, 5);

    // Both lists are filled before their handlers are connected, so filling
    // them changes no field.
    fillBandList(widgets.bandList, frequencyMhz);
    fillGoodReceiverList(widgets.goodReceiverList);

    connect(widgets.bandList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, widgets](int index) { onBandChosen(widgets, index); });
    connect(widgets.goodReceiverList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, widgets](int index) { onGoodReceiverChosen(widgets, index); });
    connect(widgets.removeButton, &QPushButton::clicked, this, [this, widgets] {
        removeSelectedGoodReceiver(widgets.goodReceiverList, widgets.removeButton);
    });
    connect(apply, &QPushButton::clicked, this, [this, widgets] { applyReceiverSettings(widgets); });
    connect(disconnect, &QPushButton::clicked, this, [this] { disconnectReceiver(true); });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    dialog->exec();
    receiverStatusLabel = nullptr;
    delete dialog;
}

void MainWindow::applyReceiverSettings(const ReceiverDialogWidgets &widgets)
{
    const ReceiverSettingsCheck check = checkReceiverSettings(
        widgets.hostField->text(), widgets.portField->text(), widgets.mhzField->text());
    if (!check.message.isEmpty()) {
        widgets.connectionLabel->setText(check.message);
        return;
    }
    const ReceiverSettings &settings = check.settings;

    // Applying a receiver by hand lets it be recorded as a good receiver again.
    const QString removedKeysSetting = QStringLiteral("receivers/removedKeys");
    storeSetting(removedKeysSetting,
                 withoutReceiverKey(readSetting(removedKeysSetting).toStringList(),
                                    receiverKey(settings.host, settings.port)));

    kiwiHost = settings.host;
    kiwiPort = settings.port;
    frequencyMhz = settings.frequencyMhz;
    saveDefaultProfile();
    writeFrequencyFile();
    connectReceiver();
}

void MainWindow::onBandChosen(const ReceiverDialogWidgets &widgets, int index)
{
    // The custom row was added without data, and an index of -1 has none either. Both give an
    // invalid value here, which leaves the typed frequency alone.
    const QVariant mhz = widgets.bandList->itemData(index);
    if (mhz.isValid())
        widgets.mhzField->setText(formatFrequencyMhz(mhz.toDouble()));
}

void MainWindow::onGoodReceiverChosen(const ReceiverDialogWidgets &widgets, int index)
{
    widgets.removeButton->setEnabled(index > 0);
    if (index <= 0)
        return;
    const QVariantMap receiver = widgets.goodReceiverList->itemData(index).toMap();
    const double mhz = receiver.value(QStringLiteral("FrequencyMhz")).toDouble();
    widgets.hostField->setText(receiver.value(QStringLiteral("Host")).toString());
    widgets.portField->setText(QString::number(receiver.value(QStringLiteral("Port")).toInt()));
    widgets.mhzField->setText(formatFrequencyMhz(mhz));
    widgets.bandList->setCurrentIndex(bandListIndex(mhz));
}
