#pragma once

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The widgets of one open receiver settings dialog that its handlers read
// and change. They belong to the dialog and die with it.
struct ReceiverDialogWidgets
{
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
    QLabel *passwordPlaceLabel = nullptr; // where the passwords are kept
    QLabel *factsLabel = nullptr;         // what the receiver said of itself
};
