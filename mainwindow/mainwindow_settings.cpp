// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Applying changed settings to the window and the open terminals.
#include "mainwindow.h"

void MainWindow::onSettingsChanged(const QString &key, const QVariant &value)
{
    Q_UNUSED(key)
    Q_UNUSED(value)
}

void MainWindow::applyTheme() {}

void MainWindow::applyColorScheme() {}

void MainWindow::showPreferences() {}
