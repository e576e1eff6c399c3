// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QDialog>

class QLineEdit;

// Asks what to download (a remote path, relative ones from the login folder) and into which
// local folder (~/Downloads at first, made when missing); a folder that cannot be written to
// is said before the dialog closes.
class DownloadDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DownloadDialog(const QString &destination, QWidget *parent = nullptr);

    QString remotePath() const;
    QString localFolder() const;
    // The folder a download goes to unless the user picks another.
    static QString defaultFolder();
    // Why files cannot be written into `folder` (after making it when missing); empty when they can.
    static QString folderProblem(const QString &folder);

    void accept() override;

private:
    QLineEdit *remote;
    QLineEdit *local;
};
