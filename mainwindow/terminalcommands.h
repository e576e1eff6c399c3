// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class QTermWidget;
class SessionTabManager;
class Settings;

// The commands of the Edit, View and Tabs menus that act on the terminals.
class TerminalCommands : public QObject
{
    Q_OBJECT
public:
    TerminalCommands(Settings *settings, SessionTabManager *tabs, QObject *parent);

public slots:
    void newTab();
    // Asks first while a program runs in it (see SessionTabManager::requestCloseTab).
    void closeTab();
    // These act on the current terminal, and do nothing without one.
    void copy();
    void paste();
    // Whether the current terminal's program is on the alternate screen (an editor, a pager):
    // it then gets the Ctrl keys it reads.
    bool fullScreenProgram() const;
    void find();
    void clear();
    // One step larger or smaller; new terminals take on the level of the one zoomed last.
    void zoomIn();
    void zoomOut();
    // Every terminal back to exactly the configured size.
    void zoomReset();
    // The next or previous tab, round the end.
    void nextTab();
    void prevTab();
    // A new pane beside or below the current one, running what it runs.
    void splitRight();
    void splitDown();
    // Closes the current pane, asking first while a program runs in it; the tab goes with its
    // last pane.
    void closePane();
    // The focus to the pane next to the current one.
    void focusPaneLeft();
    void focusPaneRight();
    void focusPaneUp();
    void focusPaneDown();
    // Starts or stops the current pane's log; whether it logs.
    void toggleLogging();
    bool currentLogging() const;
    // Typing into the current tab reaches all its panes, or only the focused one again.
    void setBroadcasting(bool on);
    // Typing into any tab reaches every pane of every tab, or each tab decides again.
    void setBroadcastingAllTabs(bool on);
    // Leaves the current pane out of broadcast, or takes it back in.
    void setBroadcastExcluded(bool excluded);
    bool isBroadcastExcluded() const;
    // The tab at `index` (from 0), or the last one for -1; nothing when there is no such tab.
    void goToTab(int index);
    // The current tab one place to the left or right; at the end it stays where it is.
    void moveTabLeft();
    void moveTabRight();
    // The Tabs menu's commands on the current tab, as its right-click menu has them.
    void renameTab();
    void duplicateTab();
    void closeOtherTabs();
    void reconnect();
    void copyWorkingDirectory();

private:
    void onCurrent(void (QTermWidget::*command)());
    void zoomBy(int steps);
    void stepTab(int step);
    void moveTab(int step);

    Settings *settings;
    SessionTabManager *tabs;
};
