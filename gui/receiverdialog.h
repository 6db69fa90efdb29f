#pragma once

#include "core/store/channelconfig.h"

#include <QDialog>

class Engine;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ReceiverChannel;

// The receiver dialog: the list of channels (add, remove, enable, name,
// mode) and, for the chosen one, its receiver, band and frequency, the
// receiver's passwords and what it said of itself. "Apply and Connect"
// puts the list in force and connects every enabled channel.
class ReceiverDialog : public QDialog
{
    Q_OBJECT

public:
    ReceiverDialog(Engine &engine, QWidget *parent = nullptr);

private:
    void buildChannelRow(class QVBoxLayout *layout);
    void buildEditor(class QGridLayout *grid);
    void fillBandList(Mode mode);
    void fillChannelList();
    void chooseChannel(int index);
    // The editor's fields into the channel being edited, unchecked.
    void keepEditedChannel();
    void showChannel(int index);
    void watchChannel(ReceiverChannel *channel);
    void addChannel();
    void removeChannel();
    void apply();
    void onBandChosen(int index);
    void onGoodReceiverChosen(int index);
    void resetGoodReceiverChoice();
    void removeSelectedGoodReceiver();
    void showStoredPasswords(const QString &key);
    void followTypedReceiver();
    void keepPasswords(const QString &key);

    Engine &engine;
    QList<ChannelConfig> configs;
    int editing = -1;

    QListWidget *channelList = nullptr;
    QLineEdit *nameField = nullptr;
    QComboBox *modeList = nullptr;
    QLineEdit *hostField = nullptr;
    QLineEdit *portField = nullptr;
    QLabel *connectionLabel = nullptr;
    QComboBox *bandList = nullptr;
    QLineEdit *mhzField = nullptr;
    QComboBox *goodReceiverList = nullptr;
    QPushButton *removeButton = nullptr;
    // Shown as dots; disabled until the receiver's stored passwords are read.
    QLineEdit *passwordField = nullptr;
    QLineEdit *iplPasswordField = nullptr;
    QLabel *passwordPlaceLabel = nullptr;
    QLabel *factsLabel = nullptr;
    // The receiver whose passwords the password fields hold.
    QString shownPasswordsKey;
};
