// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The About box and the update flow.
#include "mainwindow.h"

void MainWindow::showAbout() {}

void MainWindow::checkForUpdates() {}

void MainWindow::onUpdateAvailable(const QString &version, const QString &url, const QString &changelog,
                                   const QString &sha256, qlonglong size)
{
    Q_UNUSED(version)
    Q_UNUSED(url)
    Q_UNUSED(changelog)
    Q_UNUSED(sha256)
    Q_UNUSED(size)
}

void MainWindow::onInstallReady(const QString &installerPath)
{
    Q_UNUSED(installerPath)
}

void MainWindow::onDownloadFailed(const QString &error)
{
    Q_UNUSED(error)
}
