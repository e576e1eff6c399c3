// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QStringList>

class SessionTabManager;
class Settings;
class TerminalSession;
class TerminalTab;

// What happened in tabs in the background: a tab is marked when one of its panes printed
// something or rang the bell, while the settings ask for it, until it is visited. Only panes of
// background tabs not marked yet look at their output.
class TabMarks : public QObject
{
    Q_OBJECT
public:
    TabMarks(SessionTabManager *tabs, Settings *settings);

    // Marks the tab the session is a pane of on its output and bell.
    void watch(TerminalSession *session);
    // Stops marking for the session (its pane is going).
    void forget(TerminalSession *session);
    // Sets which panes look at their output: those of background tabs without an activity mark.
    void updateWatch();
    // The tab is seen: its marks go.
    void visit(TerminalTab *tab);

signals:
    // The tab's marks changed; its text follows.
    void changed(TerminalTab *tab);

private:
    void onActivity(TerminalSession *session);
    void onBell(TerminalSession *session);
    void onSettingChanged(const QStringList &keys);

    SessionTabManager *tabs;
    Settings *settings;
};
