// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "workspacetabs.h"

#include <QRegularExpression>

#include "ssh/sshsession.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"
#include "terminal/terminaltab.h"

namespace {

// What session.json keeps of a pane: where it is, and a saved session's id or a typed destination.
WorkspaceState::Pane describePane(const TerminalSession *session)
{
    WorkspaceState::Pane pane;
    pane.cwd = session->workingDirectory();
    pane.broadcastExcluded = session->isBroadcastExcluded();
    if (session->isSsh()) {
        const SSHSession &destination = session->sshSession();
        pane.sshSessionId = destination.id;
        // An SSH pane without an id is a typed connection: it comes back by its destination,
        // from which ssh's arguments are built by the same rules as for saved sessions.
        if (pane.sshSessionId.isEmpty())
            pane.quickConnect = {destination.host, destination.port, destination.username};
    }
    return pane;
}

// The name a restored pane goes by: a saved session's as the store has it, a typed connection
// the one it was opened with (unless the user named the tab), a local shell the tab's "Term N".
QString paneTitle(const TerminalSession *session, const QString &typedTitle, const QString &localTitle)
{
    if (!session->isSsh())
        return localTitle;
    const SSHSession &destination = session->sshSession();
    if (destination.id.isEmpty() && !typedTitle.isEmpty())
        return typedTitle;
    return destination.displayName();
}

QString keptLocalTitle(const SessionTabManager &tabs, const QString &shown)
{
    const QString fresh = tabs.nextLocalTitle();
    if (shown.trimmed().isEmpty())
        return fresh;
    static const QRegularExpression numbered(QStringLiteral("^Term [1-9][0-9]{0,8}$"));
    if (!numbered.match(shown).hasMatch())
        return shown;
    for (const TerminalSession *session : tabs.sessions()) {
        if (!session->isSsh() && session->userTitle() == shown)
            return fresh;
    }
    return shown;
}

} // namespace

namespace WorkspaceTabs {

WorkspaceState capture(const SessionTabManager &tabs)
{
    WorkspaceState state;
    for (int i = 0; i < tabs.count(); ++i) {
        const TerminalTab *page = tabs.tabAt(i);
        const TerminalSession *focused = page ? page->focusedSession() : nullptr;
        if (!focused)
            continue;
        WorkspaceState::Tab tab;
        // The name as shown, whole and without marks, and the one the user gave.
        tab.title = tabs.tabTitle(i);
        tab.customTitle = page->customTitle();
        const WorkspaceState::Pane pane = describePane(focused);
        tab.cwd = pane.cwd;
        tab.sshSessionId = pane.sshSessionId;
        tab.quickConnect = pane.quickConnect;
        tab.broadcastExcluded = pane.broadcastExcluded;
        const QList<TerminalSession *> panes = page->sessions();
        if (panes.size() > 1) {
            tab.layout = page->paneLayout(describePane);
            tab.focusedPane = int(panes.indexOf(const_cast<TerminalSession *>(focused)));
        }
        state.tabs.append(tab);
    }
    state.activeIndex = tabs.currentIndex();
    return state;
}

bool restore(SessionTabManager &tabs, const WorkspaceState &state)
{
    const int first = tabs.count();
    for (const WorkspaceState::Tab &tab : state.tabs) {
        const QVector<WorkspaceState::Pane> panes =
            tab.layout.isSplit() ? tab.layout.panes()
                                 : QVector<WorkspaceState::Pane>{
                                       {tab.cwd, tab.sshSessionId, tab.quickConnect, tab.broadcastExcluded}};
        // A local tab keeps the name it showed, its number included, until its program sets
        // a new title; a number another open tab has taken, or no name, gets a free one.
        // (Only a tab that was local: one whose session is gone opens a shell, not named so.)
        const bool wasLocal = tab.sshSessionId.isEmpty() && tab.quickConnect.host.isEmpty();
        const QString localTitle =
            tab.customTitle.isEmpty() && wasLocal ? keptLocalTitle(tabs, tab.title) : tabs.nextLocalTitle();
        // A typed connection keeps the name it was opened with, unless the user gave one.
        const QString typedTitle = tab.customTitle.isEmpty() ? tab.title : QString();
        QList<TerminalSession *> sessions;
        QStringList opened; // saved sessions of this tab, whose first pane has the forwards
        for (const WorkspaceState::Pane &pane : panes) {
            const bool further = !pane.sshSessionId.isEmpty() && opened.contains(pane.sshSessionId);
            opened << pane.sshSessionId;
            TerminalSession *session = tabs.launcher()->startPane(pane, further);
            session->setUserTitle(paneTitle(session, typedTitle, localTitle));
            sessions << session;
        }
        TerminalTab *page = tabs.addTab(sessions.first(), sessions.first()->userTitle());
        tabs.setCustomTitle(tabs.indexOf(page), tab.customTitle);
        if (sessions.size() > 1)
            tabs.arrangePanes(page, tab.layout, sessions, tab.focusedPane);
        for (int i = 0; i < sessions.size(); ++i) {
            if (panes.at(i).broadcastExcluded)
                tabs.setBroadcastExcluded(sessions.at(i), true);
        }
    }
    // Broadcast to All Tabs is never turned on by a start: the first keys typed after it would
    // reach every restored server. Panes left out stay left out.
    // Every tab listed opened one tab; without an active one the last opened stays current.
    if (state.activeIndex >= 0 && first + state.activeIndex < tabs.count())
        tabs.setCurrentIndex(first + state.activeIndex);
    return !state.tabs.isEmpty();
}

} // namespace WorkspaceTabs
