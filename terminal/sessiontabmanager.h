// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QTabWidget>

#include "terminal/terminaltab.h"
#include "workspace/workspacestate.h"

class QTermWidget;
class SecretPrompter;
class Settings;
class SSHSessionStore;
class TerminalSession;
struct SSHSession;

// The tabs of terminals in the main window. Each tab holds one or more terminal sessions as
// panes; the current session is the focused pane of the current tab.
class SessionTabManager : public QTabWidget
{
    Q_OBJECT
public:
    SessionTabManager(Settings *settings, QWidget *parent);

    // Opens a local tab. Empty strings mean the default shell and no working directory.
    TerminalSession *newTerminalTab(const QString &shell, const QString &workingDirectory);
    // Opens a tab running ssh for the session; an empty title means the session's display text.
    // A session with a colour marks its tab with it.
    TerminalSession *openSshTab(const SSHSession &session, const QString &title);
    // Marks the open tabs of the saved session with this colour; an empty one takes the mark off.
    void setSessionColor(const QString &sessionId, const QString &color);
    // Gives the open terminals of the saved session this terminal theme (empty: the window's).
    void setSessionTheme(const QString &sessionId, const QString &theme);
    // Gives every terminal the profile the settings now describe, each with its session's own
    // look over it, keeping each one's zoom.
    void applyProfiles();

    // Splits the current pane: the new pane, right of it or below it, runs what the current one
    // runs (a local shell in its folder, the same SSH destination) and takes the focus.
    TerminalSession *splitCurrent(Qt::Orientation orientation);
    // Closes one pane; the tab goes with its last pane. False when it is in no tab.
    bool closePane(TerminalSession *session);
    // Moves the focus to the pane next to the current one; false at the edge.
    bool focusNeighbour(TerminalTab::Direction direction);
    // Whether typing into the current tab's focused pane reaches all its panes.
    bool isBroadcasting(int index) const;
    void setBroadcasting(int index, bool on);

    // True while the focused pane of the tab at `index` shows why its program ended.
    bool isFailed(int index) const;
    // Runs the connection of that pane again, in the same pane; a live one is ended first, once
    // the user agreed where closing a running terminal asks. False when it is no SSH pane or
    // the user said no.
    bool reconnect(int index);

    // The whole name of the tab at `index`, without marks: the name the user gave it, else its
    // focused pane's (see TerminalSession::displayTitle).
    QString tabTitle(int index) const;
    // Names the tab; an empty name gives the naming back to its panes.
    void setCustomTitle(int index, const QString &title);
    // Asks the user for the tab's name.
    void renameTab(int index);
    // Opens a tab right of it that runs what its focused pane runs, in that pane's folder.
    TerminalSession *duplicateTab(int index);

    // Closes the tab at `index` (-1: the current one). False when there is no such tab.
    bool closeTab(int index);
    // Close as the user asked for it: when a program still runs in one of the panes (and the
    // settings say to ask), only after the user agrees. False when nothing closed.
    bool requestCloseTab(int index);
    bool requestClosePane(TerminalSession *session);
    // One question for all these tabs (the right-clicked tab's others, or all); the number closed.
    int requestCloseTabs(const QList<QWidget *> &pages);
    // The tabs with a pane in which a program runs (see TerminalSession::isBusy).
    int busyTabCount() const;
    void closeOtherTabs(int index);
    void closeAllTabs();

    TerminalTab *tabAt(int index) const;
    // The focused pane of the tab at `index`.
    TerminalSession *sessionAt(int index) const;
    TerminalSession *currentSession() const;
    QTermWidget *currentTerminal() const;
    // Every pane of every tab, in tab order.
    QList<TerminalSession *> sessions() const;
    QList<QTermWidget *> terminals() const;
    void setSessionStore(SSHSessionStore *store);
    // What answers ssh's password and passphrase questions in SSH tabs opened from now on.
    void setSecretPrompter(SecretPrompter *prompter) { secretPrompter = prompter; }

    // The open tabs as session.json keeps them (see WorkspaceState).
    WorkspaceState workspaceState() const;
    // Opens the state's tabs after any open ones and makes its active tab current; a pane of a
    // session deleted meanwhile comes back as a local shell in its folder. False (and nothing
    // opened) when the state lists no tab.
    bool restoreWorkspace(const WorkspaceState &state);

    // A terminal set up by the current settings, with the look of the SSH session it is for
    // (if any) over them, whose program is not started yet, in no tab.
    TerminalSession *createSession(const SSHSession &destination);
    TerminalSession *createSession();

signals:
    void currentTerminalChanged(QTermWidget *term);
    void tabCountChanged(int count);
    void terminalTitleChanged(const QString &title);
    // The current tab started or stopped broadcasting, or another tab became current.
    void broadcastingChanged(bool on);

private slots:
    void onCurrentChanged(int index);
    void showTabContextMenu(const QPoint &pos);

private:
    // Connects a session, adds it as a tab (at `position`, -1: the last) and makes it current.
    TerminalSession *addTab(TerminalSession *session, const QString &text, int position = -1);
    void watch(TerminalSession *session);
    void startLocal(TerminalSession *session, const QString &shell, const QString &directory);
    void startSsh(TerminalSession *session, const SSHSession &destination);
    // A new terminal running what `source` runs, in its look and zoom: the same SSH destination
    // (a saved one as the store has it now), or the same local program in the folder `source` is in.
    TerminalSession *startLike(const TerminalSession *source);
    // "Term N" with the lowest N no open local pane uses.
    QString nextLocalTitle() const;
    bool reconnectSession(TerminalSession *session);
    void onActivity(TerminalSession *session);
    void onBell(TerminalSession *session);
    // Panes of background tabs watch their output while marking activity is on.
    void updateActivityWatch();
    void onSettingChanged(const QStringList &keys);
    // A started session for a pane read from session.json, not yet in a tab.
    TerminalSession *startPane(const WorkspaceState::Pane &pane, const QString &typedTitle,
                               const QString &localTitle);
    void refreshTab(TerminalTab *tab);

    Settings *settings;
    SSHSessionStore *sessionStore = nullptr;
    SecretPrompter *secretPrompter = nullptr;
};
