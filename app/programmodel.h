// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

#include "mainwindow/mainwindow.h"
#include "ssh/sshsessionstore.h"
#include "update/updatechecker.h"
#include "workspace/workspacestore.h"

class Settings;

// The program's model, made once where the program is put together and kept for as long as it
// runs: the saved sessions, the updater and the file of the last run's tabs, beside the settings.
class ProgramModel
{
public:
    ProgramModel(Settings *settings, const QString &version);

    // The parts the main window works on.
    MainWindow::Model windowModel();
    // The automatic update check, at most once a day, once start-up has settled.
    void scheduleUpdateCheck();

    Settings *const settings;
    const QString version;
    SSHSessionStore sessionStore;
    UpdateChecker updateChecker;
    WorkspaceStore workspaceStore;
};
