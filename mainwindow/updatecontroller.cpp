// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "updatecontroller.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

#include "ui/plaintext.h"
#include "update/updatechecker.h"
#include "update/updatedownload.h"

namespace {

QString megabytes(qlonglong bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

// The command as one line for a shell; parts with other characters are single-quoted.
QString shellCommand(const QStringList &command)
{
    QStringList parts;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+=:@%,-]+$"));
    for (const QString &part : command) {
        if (plain.match(part).hasMatch())
            parts << part;
        else
            parts << QLatin1Char('\'') + QString(part).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                         QLatin1Char('\'');
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

UpdateController::UpdateController(UpdateChecker *checker, QWidget *window)
    : QObject(window), checker(checker), download(checker->download()), window(window)
{
    connect(checker, &UpdateChecker::updateAvailable, this, &UpdateController::onUpdateAvailable);
}

void UpdateController::checkForUpdates()
{
    checker->checkForUpdates(false);

    // One check, one answer: both connections go when its checkFinished arrives.
    struct Outcome
    {
        bool failed = false;
        QString reason;
    };
    auto outcome = std::make_shared<Outcome>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    auto finished = std::make_shared<QMetaObject::Connection>();
    *failed = connect(checker, &UpdateChecker::checkFailed, this, [outcome](const QString &reason) {
        outcome->failed = true;
        outcome->reason = reason;
    });
    *finished = connect(
        checker, &UpdateChecker::checkFinished, this, [this, outcome, failed, finished](bool hadUpdate) {
            disconnect(*failed);
            disconnect(*finished);
            // A check that failed must not claim the program is current.
            if (outcome->failed)
                showPlainMessage(window, QMessageBox::Warning, QStringLiteral("Update Check"),
                                 QStringLiteral("Could not check for updates: %1").arg(outcome->reason));
            else if (!hadUpdate)
                showPlainMessage(window, QMessageBox::Information, QStringLiteral("Update Check"),
                                 QStringLiteral("You are running the latest version."));
        });
}

QProgressDialog *UpdateController::busyDialog(const QString &name, const QString &label,
                                              const QString &cancel, int maximum)
{
    auto *dialog = new QProgressDialog(label, cancel, 0, maximum, window);
    dialog->setObjectName(name);
    dialog->setWindowTitle(QStringLiteral("Updating Kelvora"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    if (cancel.isNull())
        dialog->setCancelButton(nullptr);
    dialog->setValue(0);
    return dialog;
}

void UpdateController::onUpdateAvailable(const QString &version, const QString &url, const QString &changelog,
                                         const QString &sha256, qlonglong size, const QString &signature)
{
    // One download at a time; its progress dialog keeps the window busy anyway.
    if (progress)
        return;

    const bool managed = checker->isPackageManaged();
    QString text = QStringLiteral("Kelvora %1 is available.").arg(version);
    if (!changelog.isEmpty())
        text += QStringLiteral("\n\n%1").arg(changelog);
    text += managed ? QStringLiteral("\n\nKelvora is managed by the package manager. Please update it "
                                     "through the package manager.")
                    : QStringLiteral("\n\nWould you like to update now?");

    QMessageBox box(window);
    box.setObjectName(QStringLiteral("updateAvailableBox"));
    box.setWindowTitle(QStringLiteral("Update Available"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText); // the changelog comes from the network
    box.setIcon(QMessageBox::Information);
    if (managed) {
        box.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
        box.exec();
        return;
    }
    QPushButton *updateNow = box.addButton(QStringLiteral("Update Now"), QMessageBox::AcceptRole);
    updateNow->setObjectName(QStringLiteral("updateNowButton"));
    box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole)
        ->setObjectName(QStringLiteral("laterButton"));
    box.exec();
    // Another offer may have been taken up while this box was open.
    if (box.clickedButton() != updateNow || progress)
        return;

    endDownload(); // handlers left by a download whose dialog went away without it
    progress = busyDialog(QStringLiteral("updateProgressDialog"), QStringLiteral("Downloading update..."),
                          QStringLiteral("Cancel"), 100);
    connect(download, &UpdateDownload::downloadProgress, this, [this](qlonglong received, qlonglong total) {
        if (!progress)
            return;
        if (total > 0) {
            progress->setMaximum(100);
            progress->setLabelText(QStringLiteral("Downloading update... %1 MB / %2 MB")
                                       .arg(megabytes(received), megabytes(total)));
            // Last: a modal dialog handles events inside setValue, where the download may end
            // and the dialog go away.
            progress->setValue(int(received * 100 / total));
        } else {
            progress->setMaximum(0);
            progress->setLabelText(QStringLiteral("Downloading update... %1 MB").arg(megabytes(received)));
        }
    });
    connect(download, &UpdateDownload::installReady, this, &UpdateController::onInstallReady);
    connect(download, &UpdateDownload::downloadFailed, this, &UpdateController::onDownloadFailed);
    connect(progress, &QProgressDialog::canceled, this, [this] {
        download->cancel();
        endDownload();
    });
    download->start(version, url, sha256, size, signature);
}

void UpdateController::endDownload()
{
    if (progress) {
        // Stops the timer that shows the dialog a moment after it was made: a download refused
        // at once would otherwise bring it up over the box that says so.
        progress->reset();
        progress->hide(); // not left behind the message box that may follow
        progress->deleteLater();
        progress = nullptr;
    }
    disconnect(download, &UpdateDownload::downloadProgress, this, nullptr);
    disconnect(download, &UpdateDownload::installReady, this, nullptr);
    disconnect(download, &UpdateDownload::downloadFailed, this, nullptr);
}

void UpdateController::onInstallReady(const QString &)
{
    endDownload();
    const QStringList command = download->installCommand();
    const QString manual =
        QStringLiteral("\n\nYou can install manually by running:\n  sudo ") + shellCommand(command);
    auto failed = [this, manual](const QString &reason) {
        download->installFinished(false);
        showPlainMessage(window, QMessageBox::Critical, QStringLiteral("Update Failed"), reason + manual);
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty() ||
        !QFileInfo(command.first()).isExecutable()) {
        failed(QStringLiteral("Failed to launch the installer."));
        return;
    }

    // The window stays responsive while the administrator password is asked for and the
    // installer runs; the busy dialog keeps the user from starting anything else meanwhile.
    progress = busyDialog(QStringLiteral("updateInstallDialog"), QStringLiteral("Installing update..."),
                          QString(), 0);

    // Not the window's child: closing the window must not kill an install half-way.
    auto *process = new QProcess;
    process->setObjectName(QStringLiteral("updateInstaller"));
    process->setStandardInputFile(QProcess::nullDevice());
    auto done = [this, process, failed](int status, bool started) {
        process->disconnect(this);
        process->deleteLater();
        endDownload();
        if (!started) {
            failed(QStringLiteral("Failed to launch the installer."));
        } else if (status == 0) {
            download->installFinished(true);
            showPlainMessage(window, QMessageBox::Information, QStringLiteral("Update Complete"),
                             QStringLiteral("Kelvora has been updated. Please restart the application."));
        } else if (status == 126 || status == 127) {
            // pkexec: authorisation refused or dismissed, no agent, or the helper could not run.
            failed(QStringLiteral("The installation was not authorised."));
        } else {
            failed(QStringLiteral("The installer failed (exit status %1).").arg(status));
        }
    };
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [done](int code, QProcess::ExitStatus exitStatus) {
                done(exitStatus == QProcess::NormalExit ? code : 1, true);
            });
    connect(process, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(0, false);
    });
    // No shell: each part is one argument.
    process->start(QStringLiteral("pkexec"), command);
}

void UpdateController::onDownloadFailed(const QString &error)
{
    endDownload();
    showPlainMessage(window, QMessageBox::Critical, QStringLiteral("Update Failed"), error);
}
