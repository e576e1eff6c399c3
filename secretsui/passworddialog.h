// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Asks for a password or a key's passphrase that ssh wants, in ssh's own words, with an offer
// to keep it in the desktop keyring.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Keep {
        Hidden,   // no keyring, or nowhere to file the secret under
        Remember, // nothing stored yet: "Remember in keyring", off
        Update,   // the stored one was refused: "Update the one in the keyring", on
    };

    // `target` names what it is for (the session or the key); `refused` says the last answer
    // was not accepted.
    PasswordDialog(const QString &target, const QString &prompt, bool refused, Keep keep, QWidget *parent);

    QByteArray secret() const;
    // True when the user wants the secret stored (or the stored one replaced).
    bool keepInKeyring() const;

private:
    QLineEdit *secretEdit;
    QCheckBox *keepCheck;
};
