#include "gui/receiverdialog.h"

#include "core/base/frequency.h"
#include "core/base/settingsstore.h"
#include "core/base/settingswriter.h"
#include "core/engine/engine.h"
#include "core/engine/goodreceiverbook.h"
#include "core/link/receiversettings.h"
#include "core/link/receiverstatus.h"
#include "core/store/datapaths.h"
#include "core/store/goodreceiverfile.h"
#include "core/store/passwordstore.h"
#include "gui/goodreceivermodel.h"
#include "gui/monitorwindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *newConnectionLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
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

// Wide enough, at the dialog's smallest, for the longest value it takes.
void fitTo(QLineEdit *field, const QString &longest)
{
    const QMargins margins = field->textMargins();
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    // QLineEdit keeps 2 px on each side of its text inside the frame.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(longest) + margins.left() + margins.right()
                           + 2 * frame + 2 * 2 + 4);
}

} // namespace

ReceiverDialog::ReceiverDialog(Engine &engine, QWidget *parent)
    : QDialog(parent), engine(engine), configs(engine.channelConfigs())
{
    setWindowTitle(QStringLiteral("Kiwi Receiver"));
    resize(760, 315);
    setMinimumWidth(700);
    auto *layout = new QVBoxLayout(this);
    buildChannelRow(layout);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("receiverGrid"));
    layout->addLayout(grid);
    buildEditor(grid);

    resize(760, qMax(315, minimumSizeHint().height()));
    keepGeometry(this, QStringLiteral("receiverdialog/geometry"), engine.settings());
    fillChannelList();
    connect(&engine, &Engine::channelsChanged, this, [this] {
        if (editing >= 0 && editing < this->engine.channels().size())
            watchChannel(this->engine.channels().at(editing));
    });
    connect(engine.goodReceivers(), &GoodReceiverBook::changed, this, &ReceiverDialog::resetGoodReceiverChoice);
    chooseChannel(0);
}

void ReceiverDialog::buildChannelRow(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    channelList = new QListWidget(this);
    channelList->setObjectName(QStringLiteral("channelList"));
    channelList->setMaximumHeight(90);
    row->addWidget(channelList, 1);
    auto *side = new QGridLayout;
    auto *add = new QPushButton(QStringLiteral("Add Channel"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove Channel"), this);
    nameField = new QLineEdit(this);
    nameField->setObjectName(QStringLiteral("channelName"));
    nameField->setPlaceholderText(QStringLiteral("the band"));
    modeList = new QComboBox(this);
    modeList->setObjectName(QStringLiteral("channelMode"));
    for (Mode mode : {Mode::Ft8, Mode::Ft4})
        modeList->addItem(Modes::name(mode), int(mode));
    side->addWidget(add, 0, 0);
    side->addWidget(remove, 0, 1);
    side->addWidget(new QLabel(QStringLiteral("Name:"), this), 1, 0);
    side->addWidget(nameField, 1, 1);
    side->addWidget(new QLabel(QStringLiteral("Mode:"), this), 2, 0);
    side->addWidget(modeList, 2, 1);
    row->addLayout(side);
    layout->addLayout(row);

    connect(channelList, &QListWidget::currentRowChanged, this, &ReceiverDialog::chooseChannel);
    connect(channelList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = channelList->row(item);
        if (row >= 0 && row < configs.size())
            configs[row].enabled = item->checkState() == Qt::Checked;
    });
    connect(modeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fillBandList(Mode(modeList->currentData().toInt())); });
    connect(add, &QPushButton::clicked, this, &ReceiverDialog::addChannel);
    connect(remove, &QPushButton::clicked, this, &ReceiverDialog::removeChannel);
}

void ReceiverDialog::buildEditor(QGridLayout *grid)
{
    hostField = new QLineEdit(this);
    portField = new QLineEdit(this);
    connectionLabel = newConnectionLabel(this);
    bandList = new QComboBox(this);
    mhzField = new QLineEdit(this);
    goodReceiverList = new QComboBox(this);
    // A list of any length opens at once: its rows are read as they are shown.
    auto *receivers = new GoodReceiverModel(*engine.goodReceivers(), goodReceiverList);
    auto *receiverView = new QListView(goodReceiverList);
    receiverView->setUniformItemSizes(true);
    goodReceiverList->setView(receiverView);
    goodReceiverList->setModel(receivers);
    // A menu-like popup measures every entry to be wide enough for the
    // widest; a plain list drops down at once, whatever the list's length.
    goodReceiverList->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    goodReceiverList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    goodReceiverList->setMinimumContentsLength(40);
    removeButton = new QPushButton(QStringLiteral("Remove Selected"), this);
    removeButton->setEnabled(false);
    passwordField = newPasswordField(this);
    iplPasswordField = newPasswordField(this);
    passwordPlaceLabel = new QLabel(this);
    passwordPlaceLabel->setWordWrap(true);
    factsLabel = new QLabel(this);
    factsLabel->setWordWrap(true);
    factsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fitTo(hostField, QStringLiteral("20417.proxy2.kiwisdr.com"));
    fitTo(portField, QStringLiteral("65535"));
    fitTo(mhzField, QStringLiteral("144.174000"));
    for (QLineEdit *field : {passwordField, iplPasswordField})
        fitTo(field, QString(16, QChar(0x25CF)));
    auto *help = new QLabel(QStringLiteral("Choose a preset or type any frequency. Connected is "
                                           "shown only after real Kiwi SND audio data arrives."),
                            this);
    help->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *applyButton = buttons->addButton(QStringLiteral("Apply and Connect"), QDialogButtonBox::AcceptRole);
    QPushButton *disconnect = buttons->addButton(QStringLiteral("Disconnect"), QDialogButtonBox::ActionRole);

    grid->addWidget(new QLabel(QStringLiteral("Receiver:"), this), 0, 0);
    grid->addWidget(hostField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), this), 0, 2);
    grid->addWidget(portField, 0, 3);
    grid->addWidget(connectionLabel, 0, 4, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Band:"), this), 1, 0);
    grid->addWidget(bandList, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("MHz:"), this), 1, 2);
    grid->addWidget(mhzField, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Good receivers:"), this), 2, 0);
    grid->addWidget(goodReceiverList, 2, 1, 1, 3);
    grid->addWidget(removeButton, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Password:"), this), 3, 0);
    grid->addWidget(passwordField, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time limit password:"), this), 3, 2);
    grid->addWidget(iplPasswordField, 3, 3);
    grid->addWidget(passwordPlaceLabel, 3, 4);
    grid->addWidget(factsLabel, 4, 0, 1, 5);
    grid->addWidget(help, 5, 0, 1, 5);
    grid->addWidget(buttons, 6, 0, 1, 5);

    fillBandList(Mode::Ft8);

    for (QLineEdit *field : {hostField, portField})
        connect(field, &QLineEdit::editingFinished, this, &ReceiverDialog::followTypedReceiver);
    connect(bandList, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ReceiverDialog::onBandChosen);
    connect(goodReceiverList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ReceiverDialog::onGoodReceiverChosen);
    connect(removeButton, &QPushButton::clicked, this, &ReceiverDialog::removeSelectedGoodReceiver);
    connect(applyButton, &QPushButton::clicked, this, &ReceiverDialog::apply);
    connect(disconnect, &QPushButton::clicked, this, [this] { engine.disconnectChannels(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The presets of the mode the channel decodes.
void ReceiverDialog::fillBandList(Mode mode)
{
    const QSignalBlocker blocker(bandList);
    bandList->clear();
    for (const BandPreset &preset : bandPresets(mode))
        bandList->addItem(preset.text(), preset.mhz);
    bandList->addItem(customFrequencyText());
    if (const std::optional<double> mhz = parseFrequencyMhz(mhzField->text()))
        bandList->setCurrentIndex(bandListIndex(*mhz, mode));
}

void ReceiverDialog::fillChannelList()
{
    const QSignalBlocker blocker(channelList);
    channelList->clear();
    for (const ChannelConfig &config : qAsConst(configs)) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 — %2:%3, %4 MHz")
                                             .arg(config.label(), config.host, QString::number(config.port),
                                                  formatFrequencyMhz(config.frequencyMhz)),
                                         channelList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(config.enabled ? Qt::Checked : Qt::Unchecked);
    }
    channelList->setCurrentRow(editing);
}

void ReceiverDialog::chooseChannel(int index)
{
    if (index < 0 || index >= configs.size())
        return;
    keepEditedChannel();
    editing = index;
    showChannel(index);
    {
        const QSignalBlocker blocker(channelList);
        channelList->setCurrentRow(index);
    }
    watchChannel(engine.channels().value(index));
}

void ReceiverDialog::keepEditedChannel()
{
    if (editing < 0 || editing >= configs.size())
        return;
    ChannelConfig &config = configs[editing];
    config.host = hostField->text().trimmed();
    config.port = portField->text().trimmed().toInt();
    if (const std::optional<double> mhz = parseFrequencyMhz(mhzField->text()))
        config.frequencyMhz = *mhz;
    config.name = nameField->text().trimmed();
    config.mode = Mode(modeList->currentData().toInt());
}

void ReceiverDialog::showChannel(int index)
{
    const ChannelConfig &config = configs.at(index);
    hostField->setText(config.host);
    portField->setText(QString::number(config.port));
    mhzField->setText(formatFrequencyMhz(config.frequencyMhz));
    nameField->setText(config.name);
    modeList->setCurrentIndex(modeList->findData(int(config.mode)));
    fillBandList(config.mode);
    showStoredPasswords(receiverKey(config.host.trimmed(), config.port));
}

// The connection label and the facts follow the channel being edited.
void ReceiverDialog::watchChannel(ReceiverChannel *channel)
{
    for (ReceiverChannel *other : engine.channels())
        disconnect(other, nullptr, this, nullptr);
    if (!channel) {
        connectionLabel->setText(QStringLiteral("Not connected yet"));
        factsLabel->clear();
        return;
    }
    connectionLabel->setText(channel->statusText());
    factsLabel->setText(receiverFactsText(channel->receiverStatus()));
    connect(channel, &ReceiverChannel::statusTextChanged, connectionLabel, &QLabel::setText);
    connect(channel, &ReceiverChannel::receiverStatusChanged, factsLabel,
            [this](const ReceiverStatus &status) { factsLabel->setText(receiverFactsText(status)); });
}

void ReceiverDialog::addChannel()
{
    keepEditedChannel();
    ChannelConfig added = configs.value(editing, ChannelConfig());
    added.name.clear();
    added.enabled = true;
    configs << added;
    editing = -1;
    fillChannelList();
    chooseChannel(configs.size() - 1);
}

void ReceiverDialog::removeChannel()
{
    // A run has one channel at least.
    if (configs.size() <= 1 || editing < 0)
        return;
    configs.removeAt(editing);
    editing = -1;
    fillChannelList();
    chooseChannel(0);
}

void ReceiverDialog::apply()
{
    const ReceiverSettingsCheck check =
        checkReceiverSettings(hostField->text(), portField->text(), mhzField->text());
    if (!check.message.isEmpty()) {
        connectionLabel->setText(check.message);
        return;
    }
    keepEditedChannel();
    const ReceiverSettings &settings = check.settings;
    configs[editing].host = settings.host;
    configs[editing].port = settings.port;
    configs[editing].frequencyMhz = settings.frequencyMhz;

    // Applying a receiver by hand lets it be recorded as a good receiver again.
    const QString removedKeysSetting = QStringLiteral("receivers/removedKeys");
    QStringList removed = readSetting(removedKeysSetting).toStringList();
    for (const ChannelConfig &config : qAsConst(configs))
        removed = withoutReceiverKey(removed, config.receiverKey());
    engine.settings()->store(removedKeysSetting, removed);

    // Fields still waiting for the stored passwords would erase them.
    if (passwordField->isEnabled())
        keepPasswords(receiverKey(settings.host, settings.port));
    // The label is the edited channel's already (the engine's channelsChanged
    // said which one it is): setting it again would wipe what the channel
    // just told of its connection.
    engine.applyChannels(configs);
    fillChannelList();
}

void ReceiverDialog::keepPasswords(const QString &key)
{
    QLabel *place = passwordPlaceLabel;
    PasswordStore::write(DataPaths::receiverPasswords(), key, {passwordField->text(), iplPasswordField->text()},
                         place, [this, place](PasswordPlace where, const QString &trouble) {
                             place->setText(passwordPlaceText(where));
                             if (!trouble.isEmpty())
                                 engine.tell(trouble);
                         });
}

void ReceiverDialog::onBandChosen(int index)
{
    const QVariant mhz = bandList->itemData(index);
    if (mhz.isValid())
        mhzField->setText(formatFrequencyMhz(mhz.toDouble()));
}

void ReceiverDialog::resetGoodReceiverChoice()
{
    goodReceiverList->setCurrentIndex(0);
    removeButton->setEnabled(false);
}

void ReceiverDialog::onGoodReceiverChosen(int index)
{
    removeButton->setEnabled(index > 0);
    if (index <= 0)
        return;
    const QVariantMap receiver = goodReceiverList->itemData(index, Qt::UserRole).toMap();
    const double mhz = receiver.value(QStringLiteral("FrequencyMhz")).toDouble();
    hostField->setText(receiver.value(QStringLiteral("Host")).toString());
    portField->setText(QString::number(receiver.value(QStringLiteral("Port")).toInt()));
    mhzField->setText(formatFrequencyMhz(mhz));
    bandList->setCurrentIndex(bandListIndex(mhz, Mode(modeList->currentData().toInt())));
    showStoredPasswords(receiverKey(receiver.value(QStringLiteral("Host")).toString(),
                                    receiver.value(QStringLiteral("Port")).toInt()));
}

void ReceiverDialog::removeSelectedGoodReceiver()
{
    if (goodReceiverList->currentIndex() <= 0)
        return;
    const QVariantMap selected = goodReceiverList->currentData(Qt::UserRole).toMap();
    const QString host = selected.value(QStringLiteral("Host")).toString().trimmed();
    const int port = selected.value(QStringLiteral("Port")).toInt();
    const GoodReceiverBook::Removal removal = engine.goodReceivers()->remove(host, port);
    if (removal == GoodReceiverBook::Removal::Absent)
        resetGoodReceiverChoice();
    connectionLabel->setText(GoodReceiverBook::removalText(removal, host, port));
}

// Fills the password fields with the receiver's stored passwords once the
// store has answered, and says where they are kept.
void ReceiverDialog::showStoredPasswords(const QString &key)
{
    shownPasswordsKey = key;
    passwordField->setEnabled(false);
    iplPasswordField->setEnabled(false);
    PasswordStore::read(DataPaths::receiverPasswords(), key, passwordField,
                        [this, key](const ReceiverPasswords &passwords, PasswordPlace place) {
                            // A read for another receiver began since.
                            if (shownPasswordsKey != key)
                                return;
                            passwordField->setText(passwords.password);
                            iplPasswordField->setText(passwords.iplPassword);
                            passwordField->setEnabled(true);
                            iplPasswordField->setEnabled(true);
                            passwordPlaceLabel->setText(passwordPlaceText(place));
                        });
}

// Once the user has changed the host or the port, the password fields show
// the passwords kept for the receiver they now name, so that those of the
// one before are neither kept nor sent for it.
void ReceiverDialog::followTypedReceiver()
{
    const QString key = receiverKey(hostField->text().trimmed(), portField->text().trimmed().toInt());
    if (key != shownPasswordsKey)
        showStoredPasswords(key);
}
