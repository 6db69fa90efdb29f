#include "gui/settingsform.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QLineEdit *namedLineEdit(QDialog *dialog, const QString &name, const QString &text)
{
    auto *field = new QLineEdit(text, dialog);
    field->setObjectName(name);
    return field;
}

QCheckBox *addNamedCheckBox(QDialog *dialog, QVBoxLayout *layout, const QString &name, const QString &text,
                            bool checked)
{
    auto *box = new QCheckBox(text, dialog);
    box->setObjectName(name);
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

QLabel *addProblemLabel(QDialog *dialog, QVBoxLayout *layout, const QString &name)
{
    auto *problem = new QLabel(dialog);
    problem->setObjectName(name);
    problem->setWordWrap(true);
    layout->addWidget(problem);
    return problem;
}

QDialogButtonBox *addOkCancel(QDialog *dialog, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
