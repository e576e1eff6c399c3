// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QWidget>

#include "ssh/sshsession.h"

class QComboBox;
class QPlainTextEdit;

// The session dialog's ssh options of the trade: X11 forwarding, AddKeysToAgent, and further
// "Name=value" options, one per line.
class SSHOptionsEditor : public QWidget
{
    Q_OBJECT
public:
    explicit SSHOptionsEditor(const SSHSession &session, QWidget *parent = nullptr);

    // Copies the fields into `session`; problems() says what ssh could not take.
    void apply(SSHSession &session) const;
    // The faulty lines of the further options, "Line N: ..." each; empty when all pass.
    QStringList problems() const;
    // Focuses the further options, to show the user a problem there.
    void focusOptions();
    // True when the session uses any of these fields, so they are worth showing at once.
    static bool isUsed(const SSHSession &session);

private:
    QComboBox *x11Combo;
    QComboBox *addKeysCombo;
    QPlainTextEdit *optionsEdit;
};
