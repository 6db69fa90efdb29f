#pragma once

#include <QString>

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The pieces the outputs' settings dialogs are built of. Each field carries
// an object name, so tests find it as a user would by its label.
QLineEdit *namedLineEdit(QDialog *dialog, const QString &name, const QString &text);
QCheckBox *addNamedCheckBox(QDialog *dialog, QVBoxLayout *layout, const QString &name, const QString &text,
                            bool checked);

// The label that tells why OK was refused, and the OK and Cancel buttons
// below it; Cancel rejects, OK is the caller's to check.
QLabel *addProblemLabel(QDialog *dialog, QVBoxLayout *layout, const QString &name);
QDialogButtonBox *addOkCancel(QDialog *dialog, QVBoxLayout *layout);
