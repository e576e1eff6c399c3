// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QTabWidget>

#include "terminal/closeconfirmation.h"
#include "terminal/tabmarkstyle.h"
#include "terminal/terminaltab.h"
#include "workspace/workspacestate.h"

class QTermWidget;
class Settings;
class TabMarks;
class TerminalLauncher;
class TerminalSession;
struct SSHSession;

// The tabs of terminals in the main window: their names and marks, and the question before
// closing what still runs. Each tab holds one or more terminal sessions as panes; the current
// session is the focused pane of the current tab. Its launcher makes and starts the terminals.
class SessionTabManager : public QTabWidget
{
    Q_OBJECT
public:
    SessionTabManager(Settings *settings, QWidget *parent);

    // What makes and starts the terminals of new tabs and panes.
    TerminalLauncher *launcher() const { return starter; }

    // Opens a local tab. Empty strings mean the default shell and no working directory.
    TerminalSession *newTerminalTab(const QString &shell, const QString &workingDirectory);
    // Opens a tab running ssh for the session; an empty title means the session's display text.
    // A session with a colour marks its tab with it.
    TerminalSession *openSshTab(const SSHSession &session, const QString &title);
    // The open terminals of the saved session take its colour (the mark on their tabs; none
    // when empty) and its terminal theme (empty: the window's).
    void setSessionLook(const SSHSession &edited);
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
    // Whether typing into any tab's focused pane reaches every pane of every tab.
    bool isBroadcastingAllTabs() const { return allTabs; }
    void setBroadcastingAllTabs(bool on);
    // Leaves the pane out of broadcast, of its tab's and of all tabs', or takes it back in.
    void setBroadcastExcluded(TerminalSession *session, bool excluded);
    // Opens one tab named `title` whose panes run ssh for the sessions (at most the workspace's
    // pane limit), in a near-square grid; the first pane has the focus.
    TerminalTab *openSshGrid(const QVector<SSHSession> &sessions, const QString &title);

    // True while the focused pane of the tab at `index` shows why its program ended.
    bool isFailed(int index) const;
    // Runs the connection of that pane again, in the same pane; a live one is ended first, once
    // the user agreed where closing a running terminal asks. False when it is no SSH pane or
    // the user said no.
    bool reconnect(int index);
    bool reconnect(TerminalSession *session);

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
    // What runs in all the tabs, for the question before the window closes.
    QList<CloseConfirmation::Running> runningPrograms() const;
    // The theme's colours for the tabs' marks.
    void setMarkColors(const TabMarkStyle::Colors &colors);
    void closeOtherTabs(int index);
    // Close Other Tabs as the user asked for it: one question, then every tab but the one at
    // `index`, the last first. The number closed.
    int requestCloseOtherTabs(int index);
    // Puts the folder the focused pane of the tab at `index` is in on the clipboard.
    void copyWorkingDirectory(int index);
    void closeAllTabs();
    // True while the keyboard picks a tab on the focused tab bar, which keeps the focus.
    bool isChoosingFromTabBar() const { return choosingFromTabBar; }

    TerminalTab *tabAt(int index) const;
    // The focused pane of the tab at `index`.
    TerminalSession *sessionAt(int index) const;
    TerminalSession *currentSession() const;
    QTermWidget *currentTerminal() const;
    // Every pane of every tab, in tab order.
    QList<TerminalSession *> sessions() const;
    QList<QTermWidget *> terminals() const;

    // Adds a started session as a tab named `text` (at `position`, -1: the last) and makes it
    // current.
    TerminalTab *addTab(TerminalSession *session, const QString &text, int position = -1);
    // Lays out a tab's started sessions as `layout` says (the first is the tab's own pane) and
    // focuses the one at `focusedPane`.
    void arrangePanes(TerminalTab *tab, const WorkspaceState::Layout &layout,
                      const QList<TerminalSession *> &panes, int focusedPane);
    // "Term N" with the lowest N no open local pane uses.
    QString nextLocalTitle() const;

signals:
    void currentTerminalChanged(QTermWidget *term);
    void tabCountChanged(int count);
    void terminalTitleChanged(const QString &title);
    // The name the current tab shows changed, or another tab became current (empty: no tab).
    void currentTabNameChanged(const QString &name);
    // The current tab started or stopped broadcasting, or another tab became current.
    void broadcastingChanged(bool on);
    // Local files were dropped on an SSH pane, to be uploaded there.
    void filesDropped(TerminalSession *session, const QStringList &paths);
    void broadcastingAllTabsChanged(bool on);
    // A pane was left out of broadcast or taken back in.
    void broadcastExclusionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCurrentChanged(int index);
    void announceCurrentName();
    // Follows the session's signals as a pane of its tab, and stops doing so.
    void watch(TerminalSession *session);
    void forget(TerminalSession *session);
    void refreshTab(TerminalTab *tab);

    Settings *settings;
    TerminalLauncher *starter;
    TabMarks *marks;
    bool choosingFromTabBar = false;
    bool allTabs = false;
};
