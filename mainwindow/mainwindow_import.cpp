// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Importing sessions from ~/.ssh/config, from Remmina profiles and from a Kelvora export, and
// the export itself.
#include "mainwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>

#include "ssh/sshimportdialog.h"
#include "ssh/sshsessionstore.h"
#include "ssh/sshsidebarpanel.h"

namespace {

// Lets the user pick among the candidates and stores the picked ones (by `add`, else as
// they are); false when there were no candidates to offer.
bool offerImport(const QVector<SSHSession> &candidates, const QString &prompt, SSHSessionStore *store,
                 SSHSidebarPanel *sidebar, QWidget *parent,
                 const std::function<void(const QVector<SSHSession> &)> &add = nullptr)
{
    if (candidates.isEmpty())
        return false;
    SSHImportDialog dialog(candidates, prompt, parent);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    const int before = store->sessions().size();
    if (add)
        add(dialog.selectedSessions());
    else
        store->addSessions(dialog.selectedSessions());
    sidebar->refresh();
    // New sessions go to the end of the list: show the user where the first one landed.
    if (store->sessions().size() > before)
        sidebar->selectSession(store->sessions().at(before).id);
    return true;
}

// File names are shown as written, whatever markup they hold.
void tell(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

const QString exportFilter = QStringLiteral("Kelvora sessions (*.json);;All files (*)");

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

void MainWindow::exportSessions()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Sessions"), QDir::homePath() + QStringLiteral("/kelvora-sessions.json"),
        exportFilter);
    if (path.isEmpty())
        return;
    // The file then shows the groups opened and closed as they are now.
    sidebar->saveExpandedState();
    QString error;
    if (!sessionStore->exportTo(path, &error)) {
        tell(this, QMessageBox::Warning, QStringLiteral("Export Sessions"),
             QStringLiteral("Could not write %1:\n%2").arg(path, error));
        return;
    }
    statusBar()->showMessage(
        QStringLiteral("Exported %1 sessions to %2").arg(sessionStore->sessions().size()).arg(path), 5000);
}

void MainWindow::importKelvoraSessions()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Kelvora Sessions"),
                                                      QDir::homePath(), exportFilter);
    if (path.isEmpty())
        return;
    SSHSessionExport content;
    QString error;
    if (!SSHSessionStore::readExport(path, &content, &error)) {
        tell(this, QMessageBox::Warning, QStringLiteral("Import"),
             QStringLiteral("Could not import %1:\n%2").arg(path, error));
        return;
    }
    if (!offerImport(sessionStore->importCandidates(content), QStringLiteral("Select sessions to import:"),
                     sessionStore, sidebar, this, [this, &content](const QVector<SSHSession> &chosen) {
                         sessionStore->importSessions(content, chosen);
                     }))
        tell(this, QMessageBox::Information, QStringLiteral("Import"),
             QStringLiteral("No new sessions found in %1.").arg(path));
}
