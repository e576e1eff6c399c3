// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The About box and the update flow.
#include "mainwindow.h"

#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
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
    *finished = connect(
        updateChecker, &UpdateChecker::checkFinished, this,
        [this, outcome, failed, finished](bool hadUpdate) {
            disconnect(*failed);
            disconnect(*finished);
            // A check that failed must not claim the program is current.
            if (outcome->failed) {
                QMessageBox::warning(this, QStringLiteral("Update Check"),
                                     QStringLiteral("Could not check for updates: %1").arg(outcome->reason));
            } else if (!hadUpdate) {
                QMessageBox::information(this, QStringLiteral("Update Check"),
                                         QStringLiteral("You are running the latest version."));
            }
        });
}

void MainWindow::onUpdateAvailable(const QString &version, const QString &url, const QString &changelog,
                                   const QString &sha256, qlonglong size)
{
    // One download at a time; its progress dialog keeps the window busy anyway.
    if (progressDialog)
        return;

    QString text = QStringLiteral("Kelvora %1 is available.").arg(version);
    if (!changelog.isEmpty())
        text += QStringLiteral("\n\n%1").arg(changelog);
    text += QStringLiteral("\n\nWould you like to update now?");

    QMessageBox box(this);
    box.setObjectName(QStringLiteral("updateAvailableBox"));
    box.setWindowTitle(QStringLiteral("Update Available"));
    box.setText(text);
    box.setTextFormat(Qt::PlainText); // the changelog comes from the network
    box.setIcon(QMessageBox::Information);
    QPushButton *updateNow = box.addButton(QStringLiteral("Update Now"), QMessageBox::AcceptRole);
    updateNow->setObjectName(QStringLiteral("updateNowButton"));
    box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole)
        ->setObjectName(QStringLiteral("laterButton"));
    box.exec();
    if (box.clickedButton() != updateNow)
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
                    progressDialog->setValue(int(received * 100 / total));
                    progressDialog->setLabelText(QStringLiteral("Downloading update... %1 MB / %2 MB")
                                                     .arg(megabytes(received), megabytes(total)));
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
    updateChecker->downloadUpdate(url, sha256, size);
}

void MainWindow::onInstallReady(const QString &installerPath)
{
    endDownload(this, updateChecker, progressDialog);
    // No shell: the path is handed over as one argument.
    if (QProcess::startDetached(QStringLiteral("pkexec"), {installerPath})) {
        QMessageBox::information(this, QStringLiteral("Update Complete"),
                                 QStringLiteral("Kelvora has been updated. Please restart the application."));
    } else {
        QMessageBox::critical(this, QStringLiteral("Update Failed"),
                              QStringLiteral("Failed to launch the installer.\n\nYou can install manually by "
                                             "running:\n  sudo ") +
                                  installerPath);
    }
}

void MainWindow::onDownloadFailed(const QString &error)
{
    endDownload(this, updateChecker, progressDialog);
    QMessageBox::critical(this, QStringLiteral("Update Failed"), error);
}
