// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>
#include <QStringList>

#include "ssh/sshsession.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// File > SSH Connect: a destination ("user@host:port", offered from the addresses typed
// before), how to log in, and a key. "Connect" connects without keeping anything; "Save and
// Connect" also saves it as a session.
class SSHConnectDialog : public QDialog
{
    Q_OBJECT
public:
    SSHConnectDialog(const QStringList &recentDestinations, QWidget *parent = nullptr);

    // The destination as typed, trimmed.
    QString destination() const;
    // The connection to make: the destination's user, host and port with the chosen login.
    SSHSession session() const;
    // Whether "Save and Connect" accepted the dialog.
    bool saveRequested() const { return save; }

private:
    void acceptFor(bool andSave);
    void onAuthMethodChanged();

    QLineEdit *destinationEdit;
    QComboBox *authMethodCombo;
    QLineEdit *identityFileEdit;
    QPushButton *browseButton;
    bool save = false;
};
