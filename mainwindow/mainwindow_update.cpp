// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The About box and the update flow.
#include "mainwindow.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

#include "buildconfig.h"
#include "update/updatechecker.h"

namespace {

// The maker's web address; a bare host name is taken as an HTTPS address.
QUrl websiteUrl()
{
    const QString text = QStringLiteral(KELVORA_WEBSITE_URL);
    const QUrl url(text, QUrl::TolerantMode);
    return url.scheme().isEmpty() ? QUrl(QStringLiteral("https://") + text, QUrl::TolerantMode) : url;
}

// Whichever way a download ends: the progress dialog goes, and so do the handlers tied to it.
void endDownload(MainWindow *window, UpdateChecker *checker, QProgressDialog *&dialog)
{
    if (dialog) {
        dialog->hide(); // not left behind the message box that may follow
        dialog->deleteLater();
        dialog = nullptr;
    }
    QObject::disconnect(checker, &UpdateChecker::downloadProgress, window, nullptr);
    QObject::disconnect(checker, &UpdateChecker::installReady, window, nullptr);
    QObject::disconnect(checker, &UpdateChecker::downloadFailed, window, nullptr);
}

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

// A message box whose text, which may carry a server's words, is never read as markup.
void showPlainBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void MainWindow::showAbout()
{
    const QUrl website = websiteUrl();
    QMessageBox::about(this, QStringLiteral("About Kelvora"),
                       QStringLiteral("<h2>Kelvora v%1</h2>"
                                      "<p>A terminal emulator by Quillmark</p>"
                                      "<p><a href=\"%2\">%3</a></p>")
                           .arg(version.toHtmlEscaped(), website.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                website.host().toHtmlEscaped()));
}

void MainWindow::checkForUpdates()
{
    updateChecker->checkForUpdates(false);

    // One check, one answer: both connections go when its checkFinished arrives.
    struct Outcome
    {
        bool failed = false;
        QString reason;
    };
    auto outcome = std::make_shared<Outcome>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    auto finished = std::make_shared<QMetaObject::Connection>();
    *failed = connect(updateChecker, &UpdateChecker::checkFailed, this, [outcome](const QString &reason) {
        outcome->failed = true;
        outcome->reason = reason;
    });
    *finished =
        connect(updateChecker, &UpdateChecker::checkFinished, this,
                [this, outcome, failed, finished](bool hadUpdate) {
                    disconnect(*failed);
                    disconnect(*finished);
                    // A check that failed must not claim the program is current.
                    if (outcome->failed) {
                        showPlainBox(this, QMessageBox::Warning, QStringLiteral("Update Check"),
                                     QStringLiteral("Could not check for updates: %1").arg(outcome->reason));
                    } else if (!hadUpdate) {
                        showPlainBox(this, QMessageBox::Information, QStringLiteral("Update Check"),
                                     QStringLiteral("You are running the latest version."));
                    }
                });
}

void MainWindow::onUpdateAvailable(const QString &version, const QString &url, const QString &changelog,
                                   const QString &sha256, qlonglong size, const QString &signature)
{
    // One download at a time; its progress dialog keeps the window busy anyway.
    if (progressDialog)
        return;

    const bool managed = updateChecker->isPackageManaged();
    QString text = QStringLiteral("Kelvora %1 is available.").arg(version);
    if (!changelog.isEmpty())
        text += QStringLiteral("\n\n%1").arg(changelog);
    text += managed ? QStringLiteral("\n\nKelvora is managed by the package manager. Please update it "
                                     "through the package manager.")
                    : QStringLiteral("\n\nWould you like to update now?");

    QMessageBox box(this);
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
    if (box.clickedButton() != updateNow || progressDialog)
        return;

    progressDialog =
        new QProgressDialog(QStringLiteral("Downloading update..."), QStringLiteral("Cancel"), 0, 100, this);
    progressDialog->setObjectName(QStringLiteral("updateProgressDialog"));
    progressDialog->setWindowTitle(QStringLiteral("Updating Kelvora"));
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setMinimumDuration(0);
    progressDialog->setAutoClose(false);
    progressDialog->setAutoReset(false);
    progressDialog->setValue(0);

    connect(updateChecker, &UpdateChecker::downloadProgress, this,
            [this](qlonglong received, qlonglong total) {
                if (!progressDialog)
                    return;
                if (total > 0) {
                    progressDialog->setMaximum(100);
                    progressDialog->setLabelText(QStringLiteral("Downloading update... %1 MB / %2 MB")
                                                     .arg(megabytes(received), megabytes(total)));
                    // Last: a modal dialog handles events inside setValue, where the download
                    // may end and the dialog go away.
                    progressDialog->setValue(int(received * 100 / total));
                } else {
                    progressDialog->setMaximum(0);
                    progressDialog->setLabelText(
                        QStringLiteral("Downloading update... %1 MB").arg(megabytes(received)));
                }
            });
    connect(updateChecker, &UpdateChecker::installReady, this, &MainWindow::onInstallReady);
    connect(updateChecker, &UpdateChecker::downloadFailed, this, &MainWindow::onDownloadFailed);
    connect(progressDialog, &QProgressDialog::canceled, this, [this] {
        updateChecker->cancelDownload();
        endDownload(this, updateChecker, progressDialog);
    });
    updateChecker->downloadUpdate(url, sha256, size, signature);
}

void MainWindow::onInstallReady(const QString &)
{
    endDownload(this, updateChecker, progressDialog);
    const QStringList command = updateChecker->installCommand();
    const QString manual =
        QStringLiteral("\n\nYou can install manually by running:\n  sudo ") + shellCommand(command);
    auto failed = [this, manual](const QString &reason) {
        updateChecker->installFinished(false);
        showPlainBox(this, QMessageBox::Critical, QStringLiteral("Update Failed"), reason + manual);
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty() ||
        !QFileInfo(command.first()).isExecutable()) {
        failed(QStringLiteral("Failed to launch the installer."));
        return;
    }

    // The window stays responsive while the administrator password is asked for and the
    // installer runs; the busy dialog keeps the user from starting anything else meanwhile.
    progressDialog = new QProgressDialog(QStringLiteral("Installing update..."), QString(), 0, 0, this);
    progressDialog->setObjectName(QStringLiteral("updateInstallDialog"));
    progressDialog->setWindowTitle(QStringLiteral("Updating Kelvora"));
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setMinimumDuration(0);
    progressDialog->setCancelButton(nullptr);
    progressDialog->setValue(0);

    // Not the window's child: closing the window must not kill an install half-way.
    auto *process = new QProcess;
    process->setObjectName(QStringLiteral("updateInstaller"));
    process->setStandardInputFile(QProcess::nullDevice());
    auto done = [this, process, failed](int status, bool started) {
        process->disconnect(this);
        process->deleteLater();
        endDownload(this, updateChecker, progressDialog);
        if (!started) {
            failed(QStringLiteral("Failed to launch the installer."));
        } else if (status == 0) {
            updateChecker->installFinished(true);
            showPlainBox(this, QMessageBox::Information, QStringLiteral("Update Complete"),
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

void MainWindow::onDownloadFailed(const QString &error)
{
    endDownload(this, updateChecker, progressDialog);
    showPlainBox(this, QMessageBox::Critical, QStringLiteral("Update Failed"), error);
}
