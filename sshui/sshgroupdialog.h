// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>

#include "ssh/sshsession.h"

class QLineEdit;
class QWidget;
class SSHColorChooser;

// Names and colours one group of saved sessions. Never writes to the store itself.
class SSHGroupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SSHGroupDialog(const SSHGroup &group, QWidget *parent = nullptr);

    // The edited record: name trimmed, color empty unless one was set or picked.
    SSHGroup group() const;

private slots:
    void validate();

private:
    SSHGroup original;
    QLineEdit *nameEdit;
    SSHColorChooser *colorChooser;
};
