// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QPointer>

#include <QProgressDialog>
class QWidget;
class UpdateChecker;
class UpdateDownload;

// The update flow the user sees: the answer to a check, the offer, the download's progress and
// the installation through pkexec.
class UpdateController : public QObject
{
    Q_OBJECT
public:
    // Boxes and dialogs open over `window`.
    UpdateController(UpdateChecker *checker, QWidget *window);

    // A check asked for by the user: it always ends in an answer, also when nothing is newer.
    void checkForUpdates();
    // Offers the update; accepted, downloads it with a progress dialog.
    void onUpdateAvailable(const QString &version, const QString &url, const QString &changelog,
                           const QString &sha256, qlonglong size, const QString &signature);
    // Installs the verified download through pkexec and tells how that ended.
    void onInstallReady(const QString &installerPath);
    void onDownloadFailed(const QString &error);

private:
    // Whichever way a download ends: the dialog goes, and so do the handlers tied to it.
    void endDownload();
    QProgressDialog *busyDialog(const QString &name, const QString &label, const QString &cancel,
                                int maximum);

    UpdateChecker *checker;
    UpdateDownload *download;
    QWidget *window;
    // The download or install dialog while one is shown.
    QPointer<QProgressDialog> progress;
};
