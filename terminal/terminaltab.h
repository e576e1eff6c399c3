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
    // While set, what is typed into the focused pane goes to every pane `everyPane` lists (all
    // tabs' panes), whether or not the tab broadcasts itself; unset with an empty function.
    void setBroadcastToAll(std::function<QList<TerminalSession *>()> everyPane);
    // Whether typing here reaches other panes: the tab broadcasts, or every tab does.
    bool sendsInput() const { return broadcasting || bool(everyPane); }
    // Leaves the pane out of broadcast (or takes it back in) and marks it so.
    void setBroadcastExcluded(TerminalSession *session, bool excluded);

    // The name the user gave the tab; empty: it is named after its focused pane.
    QString customTitle() const { return ownTitle; }
    void setCustomTitle(const QString &title);

    // Marks of what happened while the tab was in the background, until it is visited.
    struct Marks
    {
        bool activity = false;
        bool bell = false;
    };
    Marks marks() const { return seen; }
    void setMarks(Marks marks) { seen = marks; }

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
    std::function<QList<TerminalSession *>()> everyPane;
    QString ownTitle;
    Marks seen;
};
