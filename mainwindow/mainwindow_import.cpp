// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Importing sessions from ~/.ssh/config and from Remmina profiles.
#include "mainwindow.h"

#include <QMessageBox>

#include "ssh/sshimportdialog.h"
#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"

namespace {

// Lets the user pick among the candidates and stores the picked ones; false when there
// were no candidates to offer.
bool offerImport(const QVector<SSHSession> &candidates, const QString &prompt, SSHSessionStore *store,
                 SSHSidebarPanel *sidebar, QWidget *parent)
{
    if (candidates.isEmpty())
        return false;
    SSHImportDialog dialog(candidates, prompt, parent);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    const int before = store->sessions().size();
    store->addSessions(dialog.selectedSessions());
    sidebar->refresh();
    // New sessions go to the end of the list: show the user where the first one landed.
    if (store->sessions().size() > before)
        sidebar->selectSession(store->sessions().at(before).id);
    return true;
}

} // namespace

void MainWindow::importSSHConfig()
{
    if (!offerImport(sessionStore->importFromSSHConfig(QString()),
                     QStringLiteral("Select sessions to import from ~/.ssh/config:"), sessionStore, sidebar,
                     this))
        QMessageBox::information(this, QStringLiteral("Import"),
                                 QStringLiteral("No new sessions found in ~/.ssh/config."));
}

void MainWindow::importRemmina()
{
    if (!offerImport(sessionStore->importFromRemmina(QString()),
                     QStringLiteral("Select SSH sessions to import from Remmina:"), sessionStore, sidebar,
                     this))
        QMessageBox::information(this, QStringLiteral("Import"),
                                 QStringLiteral("No new SSH sessions found in Remmina."));
}
