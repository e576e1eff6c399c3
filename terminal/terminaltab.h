// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "workspace/workspacestate.h"

class QKeyEvent;
class QSplitter;
class TerminalSession;

// One tab's page: its terminal sessions as panes, split side by side or one above the other in
// splitters the user can drag, one of them focused. While the tab broadcasts, what is typed or
// pasted into the focused pane goes to every pane of the tab.
class TerminalTab : public QWidget
{
    Q_OBJECT
public:
    enum class Direction { Left, Right, Up, Down };

    explicit TerminalTab(TerminalSession *first, QWidget *parent = nullptr);

    // Puts `added` next to `beside` (right of it or below it) and focuses it. The tab takes
    // the session as its child.
    void split(TerminalSession *beside, TerminalSession *added, Qt::Orientation orientation);
    // Takes the pane out and gives its space back to its neighbours; the session is deleted
    // later. The panes left, 0 when it was the last.
    int remove(TerminalSession *session);

    // In reading order: left to right, top to bottom.
    QList<TerminalSession *> sessions() const;
    TerminalSession *focusedSession() const;
    // Makes it the focused pane and gives it the keyboard.
    void focusSession(TerminalSession *session);
    // The pane next to the focused one in that direction; null at the edge.
    TerminalSession *neighbour(Direction direction) const;

    bool isBroadcasting() const { return broadcasting; }
    void setBroadcasting(bool on);

    // The splitter that holds every pane of a split tab; null while it has one pane.
    QSplitter *rootSplitter() const;

    // How the panes lie now, each described by `describe`.
    WorkspaceState::Layout
    paneLayout(const std::function<WorkspaceState::Pane(const TerminalSession *)> &describe) const;
    // Lays the sessions out as `shape` says, one per pane in reading order; the first is the
    // tab's own pane, the others are taken in. `shape` has exactly that many panes.
    void arrange(const WorkspaceState::Layout &shape, const QList<TerminalSession *> &panes);

signals:
    void focusedSessionChanged(TerminalSession *session);

private:
    void adopt(TerminalSession *session);
    void setFocused(TerminalSession *session);
    void updateMarks();
    void forwardKey(TerminalSession *from, QKeyEvent *event);
    QWidget *root() const;
    TerminalSession *sessionOf(const QWidget *paneWidget) const;

    QPointer<TerminalSession> focused;
    bool broadcasting = false;
    bool forwarding = false;
};
