// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

#include "workspace/workspacestate.h"

class QTimer;
class SessionTabManager;
class Settings;
class WorkspaceStore;

// Keeps session.json up to date while Kelvora runs, so a crash or a killed session loses no
// tab: a tab opened, closed, moved, renamed or made current starts a single-shot timer, and
// when it fires the tabs are written, if they differ from what was last written. At most one
// write a second, and nothing at all while nothing changes.
class WorkspaceAutosave : public QObject
{
    Q_OBJECT
public:
    static constexpr int delayMs = 1000;

    // `delay` is how long after a change the write waits (tests take a shorter one).
    WorkspaceAutosave(Settings *settings, SessionTabManager *tabs, const WorkspaceStore *store,
                      QObject *parent, int delay = delayMs);

    // Records the tabs as written by someone else (the window when it closes).
    void markSaved(const WorkspaceState &state) { lastSaved = state; }
    // No more writes: the window is closing and its tabs are about to go.
    void stop();
    // Whether a change is waiting for its write.
    bool isPending() const;

signals:
    // A write was made (for tests and the curious).
    void saved();

private:
    void changed();
    void save();

    Settings *settings;
    SessionTabManager *tabs;
    const WorkspaceStore *store;
    QTimer *timer;
    WorkspaceState lastSaved;
    bool stopped = false;
};
