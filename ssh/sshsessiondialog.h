// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>

#include "ssh/sshsession.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class SSHColorChooser;
class SSHRouteEditor;
class SSHSessionStore;

// Creates or edits one saved SSH connection. Never writes to the store itself.
class SSHSessionDialog : public QDialog
{
    Q_OBJECT
public:
    SSHSessionDialog(SSHSessionStore *store, const SSHSession &session, QWidget *parent = nullptr);

    // The edited record, text fields trimmed; the id passes through unchanged.
    SSHSession session() const;

private slots:
    void onAuthMethodChanged(const QString &method);
    void validate();

private:
    SSHSession original;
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
    QToolButton *advancedButton;
    SSHRouteEditor *routeEditor;
};
