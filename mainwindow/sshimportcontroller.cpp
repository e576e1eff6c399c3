// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sshimportcontroller.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>

#include <functional>

#include "ui/plaintext.h"
#include "sshui/sshimportdialog.h"
#include "ssh/remminaimporter.h"
#include "ssh/sshconfigimporter.h"
#include "ssh/sshsessionexchange.h"
#include "ssh/sshsessionstore.h"
#include "sshui/sshsidebarpanel.h"
#include "settings/isolatedtext.h"

namespace {

// Lets the user pick among the candidates and stores the picked ones (by `add`, else as
// they are); false when there were no candidates to offer.
bool offerImport(const QVector<SSHSession> &candidates, const QString &prompt, SSHSessionStore *store,
                 SSHSidebarPanel *sidebar, QWidget *parent,
                 const std::function<void(const QVector<SSHSession> &)> &add = nullptr,
                 const QVector<SSHImportLeftOut> &leftOut = {})
{
    // The result says whether there was something to offer, not whether anything was imported.
    // Cancelling the dialog also gives true, so callers don't report that nothing was found.
    if (candidates.isEmpty())
        return false;
    SSHImportDialog dialog(candidates, prompt, parent, leftOut);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    // Taken before anything is added, because it is also the index of the first new session: with
    // 5 sessions stored, the first import lands at index 5. If the count doesn't grow, the
    // sidebar's selection stays put.
    const int before = store->sessions().size();
    if (add)
        add(dialog.selectedSessions());
    else
        store->addSessions(dialog.selectedSessions());
    // New sessions go to the end of the list: show the user where the first one landed.
    if (store->sessions().size() > before)
        sidebar->selectSession(store->sessions().at(before).id);
    return true;
}

// Shared by the export and import dialogs, so both offer the same kinds of file.
const QString exportFilter = QStringLiteral("Kelvora sessions (*.json);;All files (*)");

// Nothing to offer: says so, and what was left out, the first of it at least.
void showNothingOffered(QWidget *window, const QString &headline, const QVector<SSHImportLeftOut> &leftOut)
{
    QString text = headline;
    // Limits the height of the message: with 15 entries left out, 12 are listed and the last line
    // reads "and 3 more".
    constexpr int shown = 12;
    if (!leftOut.isEmpty())
        text += QStringLiteral("\n\nNot offered:");
    for (int i = 0; i < leftOut.size() && i < shown; ++i)
        text +=
            QStringLiteral("\n%1  \u2014  %2").arg(isolatedText(leftOut.at(i).name), leftOut.at(i).reason);
    if (leftOut.size() > shown)
        text += QStringLiteral("\nand %1 more").arg(leftOut.size() - shown);
    showPlainMessage(window, QMessageBox::Information, QStringLiteral("Import"), text);
}

} // namespace

// The window is the parent and so destroys the controller; the store and the sidebar are borrowed
// and must outlive its use.
SSHImportController::SSHImportController(SSHSessionStore *store, SSHSidebarPanel *sidebar, QWidget *window)
    : QObject(window), store(store), sidebar(sidebar), window(window)
{
}

void SSHImportController::importSSHConfig()
{
    QVector<SSHImportLeftOut> leftOut;
    // The importer works from the current store and fills `leftOut` with what it won't offer and
    // why. The same list goes to the dialog or, without candidates, to the message.
    const QVector<SSHSession> candidates = SSHConfigImporter(*store).candidates(QString(), &leftOut);
    if (offerImport(candidates, QStringLiteral("Select sessions to import from ~/.ssh/config:"), store,
                    sidebar, window, nullptr, leftOut))
        return;
    showNothingOffered(window, QStringLiteral("No new sessions found in ~/.ssh/config."), leftOut);
}

// Same course as importSSHConfig(), with another importer and other wording.
void SSHImportController::importRemmina()
{
    QVector<SSHImportLeftOut> leftOut;
    const QVector<SSHSession> candidates = RemminaImporter(*store).candidates(QString(), &leftOut);
    if (!offerImport(candidates, QStringLiteral("Select SSH sessions to import from Remmina:"), store,
                     sidebar, window, nullptr, leftOut))
        showNothingOffered(window, QStringLiteral("No new SSH sessions found in Remmina."), leftOut);
}

void SSHImportController::exportSessions(QStatusBar *status)
{
    const QString path = QFileDialog::getSaveFileName(
        window, QStringLiteral("Export Sessions"),
        QDir::homePath() + QStringLiteral("/kelvora-sessions.json"), exportFilter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The file then shows the groups opened and closed as they are now.
    sidebar->saveExpandedState();
    QString error;
    if (!SSHSessionExchange(*store).exportTo(path, &error)) {
        // Both values go into one arg() call, which fills them in a single pass; a "%2" inside the
        // path is then left as it is.
        showPlainMessage(window, QMessageBox::Warning, QStringLiteral("Export Sessions"),
                         QStringLiteral("Could not write %1:\n%2").arg(path, error));
        return;
    }
    // The count goes in before the path, so a percent sign in the path is not taken for a
    // placeholder. The message disappears after 5 seconds.
    status->showMessage(QStringLiteral("Exported %1 sessions to %2").arg(store->sessions().size()).arg(path),
                        5000);
}

void SSHImportController::importKelvoraSessions()
{
    const QString path = QFileDialog::getOpenFileName(window, QStringLiteral("Import Kelvora Sessions"),
                                                      QDir::homePath(), exportFilter);
    if (path.isEmpty())
        return;
    SSHSessionExport content;
    QString error;
    // The whole file is read before anything is offered, so a file that fails here leaves the
    // store untouched.
    if (!SSHSessionExchange::readExport(path, &content, &error)) {
        showPlainMessage(window, QMessageBox::Warning, QStringLiteral("Import"),
                         QStringLiteral("Could not import %1:\n%2").arg(path, error));
        return;
    }
    SSHSessionExchange exchange(*store);
    QVector<SSHImportLeftOut> leftOut;
    const QVector<SSHSession> candidates = exchange.importCandidates(content, &leftOut);
    // Unlike the other imports, this one passes its own way of adding, because importSessions()
    // needs the file's content as well as the chosen sessions. The lambda holds references to
    // locals, which is sound because offerImport() calls it before returning and doesn't keep it.
    if (!offerImport(
            candidates, QStringLiteral("Select sessions to import:"), store, sidebar, window,
            [&exchange, &content](const QVector<SSHSession> &chosen) {
                exchange.importSessions(content, chosen);
            },
            leftOut))
        showNothingOffered(window, QStringLiteral("No new sessions found in %1.").arg(path), leftOut);
}
