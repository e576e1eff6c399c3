// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Saved SSH sessions: the sidebar's requests, connecting, editing and deleting.
#include "mainwindow.h"

void MainWindow::toggleSSHPanel() {}

void MainWindow::showSSHConnectDialog() {}

void MainWindow::onSSHConnect(const SSHSession &session)
{
    Q_UNUSED(session)
}

void MainWindow::onQuickConnect(const QString &input)
{
    Q_UNUSED(input)
}
