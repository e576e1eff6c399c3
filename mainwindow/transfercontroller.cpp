// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "transfercontroller.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <qtermwidget.h>

#include "ssh/filetransfer.h"
#include "ssh/sftpcommand.h"
#include "ssh/sshlaunch.h"
#include "sshui/downloaddialog.h"
#include "sshui/transferswindow.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"
#include "ui/plaintext.h"

// Runs file transfers for SSH panes as a queue in which one transfer is active at a time. The two
// actions and files dropped on a pane all end in upload() or download(), which build transfers
// through makeTransfer() and then call startNext(). The queue itself is the transfers window's
// list, read afresh on each call, so nothing about it is kept here. A state change of a transfer
// calls startNext() again, which is how the next waiting one gets its turn. When a transfer asks
// about an existing target, askToReplace() puts the question and hands the answer back.
TransferController::TransferController(SessionTabManager *tabs, QWidget *window)
    : QObject(window), tabs(tabs), window(window)
{
    uploadFiles = new QAction(QStringLiteral("Upload Files..."), this);
    uploadFiles->setObjectName(QStringLiteral("uploadFilesAction"));
    connect(uploadFiles, &QAction::triggered, this, &TransferController::chooseUploads);
    downloadFile = new QAction(QStringLiteral("Download File..."), this);
    downloadFile->setObjectName(QStringLiteral("downloadFileAction"));
    connect(downloadFile, &QAction::triggered, this, &TransferController::chooseDownload);
    connect(tabs, &SessionTabManager::currentTerminalChanged, this, [this] { updateActions(); });
    connect(tabs, &SessionTabManager::filesDropped, this, &TransferController::upload);
    // The signal reports only later changes of terminal, so the state at the start is set here.
    updateActions();
}

QString TransferController::uploadFolderFor(TerminalSession *session)
{
    // Where the remote shell said it is; unknown (empty): the login folder.
    return session ? session->remoteFolder() : QString();
}

void TransferController::updateActions()
{
    TerminalSession *session = tabs->currentSession();
    // With no current pane `session` is null and both actions are disabled.
    const bool ssh = session && session->isSsh();
    uploadFiles->setEnabled(ssh);
    downloadFile->setEnabled(ssh);
}

TransfersWindow *TransferController::transfersWindow()
{
    // Made on first use. `list` is a QPointer, so once the window is destroyed it reads null and
    // the next call makes a new one.
    if (!list)
        list = new TransfersWindow(window);
    return list;
}

void TransferController::chooseUploads()
{
    // A QPointer, because the file dialog runs its own event loop and the pane can close
    // meanwhile; the test after the dialog then drops the chosen paths.
    const QPointer<TerminalSession> session = tabs->currentSession();
    if (!session || !session->isSsh())
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(window, QStringLiteral("Upload Files"));
    if (session && !paths.isEmpty())
        upload(session, paths);
}

void TransferController::chooseDownload()
{
    const QPointer<TerminalSession> session = tabs->currentSession();
    if (!session || !session->isSsh())
        return;
    DownloadDialog dialog(session->displayTitle(), window);
    // Tested again after exec() for the same reason as in chooseUploads().
    if (dialog.exec() == QDialog::Accepted && session)
        download(session, dialog.remotePath(), dialog.localFolder());
}

FileTransfer *TransferController::makeTransfer(TerminalSession *session, bool upload, const QString &local,
                                               const QString &remote)
{
    // The pane's own connection settings, so a transfer goes where the pane went and as it did.
    const SSHLaunch launch = tabs->launcher()->transferLaunch(session);
    auto *transfer =
        new FileTransfer(upload ? FileTransfer::Direction::Upload : FileTransfer::Direction::Download, local,
                         remote, sftpConnectionArguments(launch), launch.environment);
    transfersWindow()->add(transfer);
    // Queued, so that the question, which blocks until it is answered, opens after the transfer's
    // signal has returned and not in the middle of it.
    connect(
        transfer, &FileTransfer::replaceRequested, this, [this, transfer] { askToReplace(transfer); },
        Qt::QueuedConnection);
    connect(transfer, &FileTransfer::stateChanged, this, [this](FileTransfer::State) { startNext(); });
    return transfer;
}

void TransferController::upload(TerminalSession *session, const QStringList &paths)
{
    if (!session || !session->isSsh())
        return;
    const QString folder = uploadFolderFor(session);
    for (const QString &path : paths) {
        // A file "/home/me/a.txt" becomes "/srv/www/a.txt" when the folder is "/srv/www", and
        // plain "a.txt" when the folder is unknown.
        const QString name = QFileInfo(path).fileName();
        makeTransfer(session, true, path, folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
    }
    startNext();
}

void TransferController::download(TerminalSession *session, const QString &remotePath,
                                  const QString &localFolder)
{
    if (!session || !session->isSsh())
        return;
    // Trailing slashes go first, or the name would come out empty: "/var/log/" becomes "/var/log"
    // and then "log".
    QString name = remotePath;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole text.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const QString target = QDir(localFolder).filePath(name);
    bool replace = false;
    if (QFileInfo::exists(target)) {
        if (showPlainMessage(
                window, QMessageBox::Question, QStringLiteral("Download File"),
                QStringLiteral("%1 exists. Replace it with the one from the server?").arg(target),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        replace = true;
    }
    // The consent is set before startNext(), which may start this very transfer.
    makeTransfer(session, false, target, remotePath)->setReplaceAgreed(replace);
    startNext();
}

void TransferController::startNext()
{
    // One at a time: several would only share the same connection's bandwidth.
    const QList<FileTransfer *> all = transfersWindow()->transfers();
    // A transfer waiting for the user's answer counts as busy too and holds up those behind it.
    for (FileTransfer *transfer : all) {
        if (transfer->state() == FileTransfer::State::Running ||
            transfer->state() == FileTransfer::State::AskingToReplace)
            return;
    }
    for (FileTransfer *transfer : all) {
        if (transfer->state() == FileTransfer::State::Waiting) {
            transfer->start();
            return;
        }
    }
}

void TransferController::askToReplace(FileTransfer *transfer)
{
    // The transfer can be deleted while the box is open; the answer is then dropped. An answer
    // other than Yes counts as a refusal.
    const QPointer<FileTransfer> asked = transfer;
    const auto answer =
        showPlainMessage(transfersWindow(), QMessageBox::Question, QStringLiteral("Upload"),
                         QStringLiteral("%1 exists on the server. Replace it with the uploaded one?")
                             .arg(transfer->remotePath()),
                         QMessageBox::Yes | QMessageBox::No);
    if (asked)
        asked->replace(answer == QMessageBox::Yes);
}
