// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>
#include <QVector>

#include "ssh/sshsession.h"

class QListWidget;

// Lets the user tick which candidate sessions to import; all start ticked.
class SSHImportDialog : public QDialog
{
    Q_OBJECT
public:
    SSHImportDialog(const QVector<SSHSession> &candidates, const QString &prompt, QWidget *parent = nullptr);

    // The ticked candidates, in list order, as they were given.
    QVector<SSHSession> selectedSessions() const;

private:
    void setAllChecked(Qt::CheckState state);

    QVector<SSHSession> candidates;
    QListWidget *list;
};
