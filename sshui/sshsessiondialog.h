// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>

#include "ssh/sshsession.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class SSHColorChooser;
class SSHOptionsEditor;
class SSHRouteEditor;
class SSHSessionStore;

// Creates or edits one saved SSH connection. Never writes to the store itself.
class SSHSessionDialog : public QDialog
{
    Q_OBJECT
public:
    // What the dialog is for: its title, and for a new session a second way to accept.
    enum class Purpose { New, Edit, Duplicate };

    // New for a session without an id, Edit otherwise.
    SSHSessionDialog(SSHSessionStore *store, const SSHSession &session, QWidget *parent = nullptr);
    SSHSessionDialog(SSHSessionStore *store, const SSHSession &session, Purpose purpose,
                     QWidget *parent = nullptr);

    // The edited record, text fields trimmed; the id passes through unchanged.
    SSHSession session() const;
    // Whether the dialog was accepted by the button that also connects (a new session has a
    // second one, "Save", that only stores it).
    bool connectRequested() const { return connectAfter; }

private slots:
    void onAuthMethodChanged(const QString &method);
    void validate();

private:
    // Unticks and locks the alias box while the edits rule the alias out, saying why.
    void updateAliasCheck();

    SSHSession original;
    bool connectAfter = true;
    QLineEdit *nameEdit;
    QLineEdit *hostEdit;
    QSpinBox *portSpin;
    QLineEdit *usernameEdit;
    QComboBox *authMethodCombo;
    QLineEdit *identityFileEdit;
    QPushButton *browseButton;
    QLineEdit *startupCommandEdit;
    QComboBox *groupCombo;
    SSHColorChooser *colorChooser;
    QComboBox *terminalThemeCombo;
    QCheckBox *logOutputCheck;
    // Shown for a session imported from ~/.ssh/config: cleared, it connects by its address.
    QCheckBox *aliasCheck = nullptr;
    QLabel *aliasNote = nullptr;
    // The box as the user left it, for when the alias can be used again.
    bool aliasWanted = true;
    QToolButton *advancedButton;
    SSHRouteEditor *routeEditor;
    SSHOptionsEditor *optionsEditor;
};
