// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>
#include <QVector>

#include "ssh/sshconfigimporter.h"
#include "ssh/sshsession.h"

class QListWidget;

// Lets the user tick which candidate sessions to import; all start ticked. Each entry shows
// where it goes and what it does on arrival; what the import leaves out is listed with why.
class SSHImportDialog : public QDialog
{
    Q_OBJECT
public:
    SSHImportDialog(const QVector<SSHSession> &candidates, const QString &prompt, QWidget *parent = nullptr,
                    const QVector<SSHImportLeftOut> &leftOut = {});

    // The ticked candidates, in list order, as they were given.
    QVector<SSHSession> selectedSessions() const;

    // The text of an entry: name and address, then a line for each thing it does besides.
    static QString entryText(const SSHSession &session);

private:
    void setAllChecked(Qt::CheckState state);

    QVector<SSHSession> candidates;
    QListWidget *list;
};
