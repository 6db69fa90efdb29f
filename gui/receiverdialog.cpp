#include "gui/mainwindow.h"
#include "core/store/goodreceiverfile.h"
#include "core/store/passwordstore.h"
#include "gui/receiverdialog.h"
#include "core/link/receiverstatus.h"
#include "core/link/receiversettings.h"
#include "core/base/frequency.h"
#include "core/base/settingsstore.h"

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

QLineEdit *newPasswordField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setEnabled(false);
    return field;
}

// The receiver key whose passwords the password fields hold, kept on the
// password field.
const char *const shownKeyProperty = "receiverKey";

// Fills the password fields with the receiver's stored passwords once the
// store has answered, and says where they are kept.
void showStoredPasswords(const ReceiverDialogWidgets &widgets, const QString &key, const QString &path)
{
    widgets.passwordField->setProperty(shownKeyProperty, key);
    widgets.passwordField->setEnabled(false);
    widgets.iplPasswordField->setEnabled(false);
    PasswordStore::read(path, key, widgets.passwordField,
                        [widgets, key](const ReceiverPasswords &passwords, PasswordPlace place) {
                            // A read for another receiver began since.
                            if (widgets.passwordField->property(shownKeyProperty).toString() != key)
                                return;
                            widgets.passwordField->setText(passwords.password);
                            widgets.iplPasswordField->setText(passwords.iplPassword);
                            widgets.passwordField->setEnabled(true);
                            widgets.iplPasswordField->setEnabled(true);
                            widgets.passwordPlaceLabel->setText(passwordPlaceText(place));
                        });
}

// Once the user has changed the host or the port, the password fields show
// the passwords kept for the receiver they now name, so that those of the
// one before are neither kept nor sent for it.
void followTypedReceiver(const ReceiverDialogWidgets &widgets, const QString &path)
{
    const QString key =
        receiverKey(widgets.hostField->text().trimmed(), widgets.portField->text().trimmed().toInt());
    if (key != widgets.passwordField->property(shownKeyProperty).toString())
        showStoredPasswords(widgets, key, path);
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
    widgets.passwordField = newPasswordField(dialog);
    widgets.iplPasswordField = newPasswordField(dialog);
    widgets.passwordPlaceLabel = new QLabel(dialog);
    widgets.passwordPlaceLabel->setWordWrap(true);
    widgets.factsLabel = new QLabel(receiverFactsText(receiverStatus), dialog);
    widgets.factsLabel->setWordWrap(true);
    widgets.factsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    receiverFactsLabel = widgets.factsLabel;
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
    grid->addWidget(new QLabel(QStringLiteral("Password:"), dialog), 3, 0);
    grid->addWidget(widgets.passwordField, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time limit password:"), dialog), 3, 2);
    grid->addWidget(widgets.iplPasswordField, 3, 3);
    grid->addWidget(widgets.passwordPlaceLabel, 3, 4);
    grid->addWidget(widgets.factsLabel, 4, 0, 1, 5);
    grid->addWidget(help, 5, 0, 1, 5);
    grid->addWidget(buttons, 6, 0, 1, 5);

    // Both lists are filled before their handlers are connected, so filling
    // them changes no field.
    fillBandList(widgets.bandList, frequencyMhz);
    fillGoodReceiverList(widgets.goodReceiverList);
    showStoredPasswords(widgets, receiverKey(kiwiHost.trimmed(), kiwiPort), receiverPasswordsPath());

    for (QLineEdit *field : {widgets.hostField, widgets.portField})
        connect(field, &QLineEdit::editingFinished, this,
                [widgets] { followTypedReceiver(widgets, receiverPasswordsPath()); });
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
    receiverFactsLabel = nullptr;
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

    // Fields still waiting for the stored passwords would erase them.
    if (widgets.passwordField->isEnabled()) {
        receiverPasswords = {widgets.passwordField->text(), widgets.iplPasswordField->text()};
        receiverPasswordsKey = receiverKey(settings.host, settings.port);
        QLabel *place = widgets.passwordPlaceLabel;
        PasswordStore::write(receiverPasswordsPath(), receiverPasswordsKey, receiverPasswords, place,
                             [this, place](PasswordPlace where, const QString &trouble) {
                                 place->setText(passwordPlaceText(where));
                                 if (!trouble.isEmpty())
                                     logActivity(trouble);
                             });
    }
    kiwiHost = settings.host;
    kiwiPort = settings.port;
    frequencyMhz = settings.frequencyMhz;
    saveDefaultProfile();
    writeFrequencyFile();
    connectByUserRequest();
}

void MainWindow::onBandChosen(const ReceiverDialogWidgets &widgets, int index)
{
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
    showStoredPasswords(widgets,
                        receiverKey(receiver.value(QStringLiteral("Host")).toString(),
                                    receiver.value(QStringLiteral("Port")).toInt()),
                        receiverPasswordsPath());
}
