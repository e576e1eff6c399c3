// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "downloaddialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "ui/plaintext.h"

// Collects a remote file path and a local folder, and closes with success only when the path can
// name a file and the folder takes new files. The Download button leads to accept(), which tests
// the values of remotePath() and localFolder() and has folderProblem() make and try the folder
// before QDialog::accept() runs. A caller reading the two getters afterwards gets the same trimmed
// text that was tested.
DownloadDialog::DownloadDialog(const QString &destination, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("downloadDialog"));
    setWindowTitle(QStringLiteral("Download File"));
    auto *form = new QFormLayout(this);
    auto *intro = new QLabel(QStringLiteral("From %1").arg(destination), this);
    // Keeps a destination that contains characters such as < from being read as rich text.
    intro->setTextFormat(Qt::PlainText);
    form->addRow(intro);
    remote = new QLineEdit(this);
    remote->setObjectName(QStringLiteral("remotePathEdit"));
    remote->setPlaceholderText(QStringLiteral("/var/log/syslog, or a path from the login folder"));
    remote->setAccessibleName(QStringLiteral("Remote path"));
    form->addRow(QStringLiteral("&Remote path:"), remote);
    local = new QLineEdit(defaultFolder(), this);
    local->setObjectName(QStringLiteral("localFolderEdit"));
    local->setAccessibleName(QStringLiteral("Save in folder"));
    auto *browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("browseLocalFolderButton"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Save in Folder"), local->text());
        // A cancelled chooser returns an empty string, which must not wipe the folder already in
        // the field.
        if (!chosen.isEmpty())
            local->setText(chosen);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(local, 1);
    row->addWidget(browse);
    auto *saveIn = new QLabel(QStringLiteral("&Save in:"), this);
    // addRow() makes the buddy link itself for a widget but not for a layout, so Alt+S reaches the
    // field only through this call.
    saveIn->setBuddy(local);
    form->addRow(saveIn, row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("downloadButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Download"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DownloadDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DownloadDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(520);
}

QString DownloadDialog::remotePath() const
{
    return remote->text().trimmed();
}

QString DownloadDialog::localFolder() const
{
    return local->text().trimmed();
}

QString DownloadDialog::defaultFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() + QStringLiteral("/Downloads") : downloads;
}

// Changes the disk: missing parent folders are made too, and they stay even if the user then
// cancels the dialog.
QString DownloadDialog::folderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No folder to save in was given.");
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 cannot be made.").arg(folder);
    // Trying is the one sure test: permissions, a read-only mount, ACLs.
    QTemporaryFile probe(folder + QStringLiteral("/.kelvora-write-test-XXXXXX"));
    // open() puts a unique name in place of the XXXXXX, so no existing file is touched, and the
    // destructor removes the probe on return.
    if (!probe.open())
        return QStringLiteral("Files cannot be saved in %1: %2.").arg(folder, probe.errorString());
    return QString();
}

// The path is tested first, so a bad one leaves the local disk untouched: "/var/log/" fails on its
// trailing slash, and a field of spaces is empty after trimming.
void DownloadDialog::accept()
{
    QString problem;
    const QString path = remotePath();
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        problem = QStringLiteral("Give the path of a file on the server.");
    else
        problem = folderProblem(localFolder());
    if (!problem.isEmpty()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Download File"), problem);
        return;
    }
    QDialog::accept();
}
