// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class FileTransfer;
class QAction;
class QWidget;
class SessionTabManager;
class TerminalSession;
class TransfersWindow;

// Files to and from the server of an SSH pane: "Upload Files...", files dropped on the pane,
// "Download File...". Transfers go one after the other over the pane's connection settings,
// shown in the transfers window; an existing target is replaced only when the user says so.
class TransferController : public QObject
{
    Q_OBJECT
public:
    TransferController(SessionTabManager *tabs, QWidget *window);

    // "Upload Files..." and "Download File...", enabled while the current pane is an SSH one.
    QAction *uploadAction() const { return uploadFiles; }
    QAction *downloadAction() const { return downloadFile; }

    // Sends the local files or folders into the pane's remote folder.
    void upload(TerminalSession *session, const QStringList &paths);
    // Fetches `remotePath` into `localFolder`, asking first when a file of its name is there.
    void download(TerminalSession *session, const QString &remotePath, const QString &localFolder);

    TransfersWindow *transfersWindow();

    // Where uploads to the pane go: the folder its remote shell is in when known, else the
    // login folder (empty).
    static QString uploadFolderFor(TerminalSession *session);

private:
    void chooseUploads();
    void chooseDownload();
    void updateActions();
    FileTransfer *makeTransfer(TerminalSession *session, bool upload, const QString &local,
                               const QString &remote);
    void startNext();
    void askToReplace(FileTransfer *transfer);

    SessionTabManager *tabs;
    QWidget *window;
    QAction *uploadFiles;
    QAction *downloadFile;
    QPointer<TransfersWindow> list;
};
