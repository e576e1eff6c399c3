// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
// The open tabs as a WorkspaceState, and their reopening from one.
#include "terminal/sessiontabmanager.h"

#include <qtermwidget.h>

#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "terminal/programguard.h"

WorkspaceState SessionTabManager::workspaceState() const
{
    WorkspaceState state;
    for (int i = 0; i < count(); ++i) {
        auto *terminal = qobject_cast<QTermWidget *>(widget(i));
        if (!terminal)
            continue;
        WorkspaceState::Tab tab;
        tab.cwd = ProgramGuard::workingDirectory(terminal);
        // The title as given, without the mark of a failed tab.
        const QVariant title = terminal->property("baseTitle");
        tab.title = title.isValid() ? title.toString() : tabText(i);
        const QVariant sessionId = terminal->property("sshSessionId");
        tab.sshSessionId = sessionId.toString();
        // An SSH tab without an id is a typed connection: it comes back by its destination,
        // from which ssh's arguments are built by the same rules as for saved sessions.
        if (tab.sshSessionId.isEmpty() && sessionId.isValid()) {
            const SSHSession typed = terminal->property("sshSession").value<SSHSession>();
            tab.quickConnect.host = typed.host;
            tab.quickConnect.port = typed.port;
            tab.quickConnect.username = typed.username;
        }
        state.tabs.append(tab);
    }
    state.activeIndex = currentIndex();
    return state;
}

bool SessionTabManager::restoreWorkspace(const WorkspaceState &state)
{
    const int first = count();
    for (const WorkspaceState::Tab &tab : state.tabs) {
        // Only an id travels in the file: what ssh runs always comes from the store.
        if (!tab.sshSessionId.isEmpty() && sessionStore) {
            const SSHSession session = sessionStore->session(tab.sshSessionId);
            if (!session.id.isEmpty()) {
                openSshTab(session, QString());
                continue;
            }
        }
        if (tab.sshSessionId.isEmpty() && !tab.quickConnect.host.isEmpty()) {
            SSHSession typed;
            typed.host = tab.quickConnect.host;
            typed.port = tab.quickConnect.port;
            typed.username = tab.quickConnect.username;
            openSshTab(typed, tab.title);
            continue;
        }
        // A session deleted since the last run comes back as a local shell where it was.
        newTerminalTab(QString(), tab.cwd);
    }
    // Every tab listed opened one tab; without an active one the last opened stays current.
    if (state.activeIndex >= 0 && first + state.activeIndex < count())
        setCurrentIndex(first + state.activeIndex);
    return !state.tabs.isEmpty();
}
