// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Window geometry and the closing of the window.
#include "mainwindow.h"

#include <QCloseEvent>

#include "terminal/sessiontabmanager.h"

void MainWindow::restoreWindowState() {}

void MainWindow::saveWindowState() {}

void MainWindow::closeEvent(QCloseEvent *event)
{
    tabManager->closeAllTabs();
    event->accept();
}
