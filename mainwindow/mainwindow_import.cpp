// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// Importing sessions from ~/.ssh/config and from Remmina profiles.
#include "mainwindow.h"

void MainWindow::importSSHConfig() {}

void MainWindow::importRemmina() {}
