// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "secretsui/passworddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const QString &target, const QString &prompt, bool refused, Keep keep,
                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("SSH: %1").arg(target));
    setMinimumWidth(380);
    auto *layout = new QVBoxLayout(this);

    if (refused) {
        // Update means the refused answer came from the keyring, so the text blames the stored
        // secret and not the user's typing.
        auto *refusal = new QLabel(keep == Keep::Update
                                       ? QStringLiteral("The stored one was not accepted. Enter it again.")
                                       : QStringLiteral("That was not accepted. Enter it again."),
                                   this);
        refusal->setObjectName(QStringLiteral("refusedLabel"));
        refusal->setWordWrap(true);
        layout->addWidget(refusal);
    }
    // ssh's words, never read as markup.
    auto *promptLabel = new QLabel(prompt.trimmed(), this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    promptLabel->setTextFormat(Qt::PlainText);
    promptLabel->setWordWrap(true);
    layout->addWidget(promptLabel);

    secretEdit = new QLineEdit(this);
    secretEdit->setObjectName(QStringLiteral("secretEdit"));
    secretEdit->setEchoMode(QLineEdit::Password);
    secretEdit->setAccessibleName(prompt.trimmed());
    promptLabel->setBuddy(secretEdit);
    layout->addWidget(secretEdit);

    // Created even for Keep::Hidden, since keepInKeyring() reads it in every case.
    keepCheck = new QCheckBox(keep == Keep::Update ? QStringLiteral("&Update the one in the keyring")
                                                   : QStringLiteral("&Remember in keyring"),
                              this);
    keepCheck->setObjectName(QStringLiteral("rememberCheck"));
    // A screen reader gets the text without the shortcut marker: "&Remember in keyring" becomes
    // "Remember in keyring".
    keepCheck->setAccessibleName(keepCheck->text().remove(QLatin1Char('&')));
    // Ticked only for Update, so replacing a refused secret is the default while storing a new one
    // takes the user's own choice.
    keepCheck->setChecked(keep == Keep::Update);
    keepCheck->setVisible(keep != Keep::Hidden);
    layout->addWidget(keepCheck);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    secretEdit->setFocus();
}

QByteArray PasswordDialog::secret() const
{
    // Gives a new UTF-8 array, which the caller should wipe after use; "é" comes out as two bytes.
    // Ok accepts an empty field too, and the result is then empty.
    return secretEdit->text().toUtf8();
}

bool PasswordDialog::keepInKeyring() const
{
    // SecretPrompter asks this once the dialog has finished and is off the screen, when
    // isVisible() would be false for every child. isHidden() tells only whether the box itself was
    // hidden, as the constructor does for Keep::Hidden.
    return !keepCheck->isHidden() && keepCheck->isChecked();
}
