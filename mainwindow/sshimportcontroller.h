// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class QStatusBar;
class QWidget;
class SSHSessionStore;
class SSHSidebarPanel;

// Sessions coming in from ~/.ssh/config, Remmina profiles and Kelvora's own export files, and
// the export itself.
class SSHImportController : public QObject
{
    Q_OBJECT
public:
    // Dialogs open over `window`; the sidebar shows where imported sessions landed.
    SSHImportController(SSHSessionStore *store, SSHSidebarPanel *sidebar, QWidget *window);

    void importSSHConfig();
    void importRemmina();
    // Asks for a file written by exportSessions() and offers its new sessions.
    void importKelvoraSessions();
    // Asks where to write every group and session; the outcome goes to `status`.
    void exportSessions(QStatusBar *status);

private:
    SSHSessionStore *store;
    SSHSidebarPanel *sidebar;
    QWidget *window;
};
