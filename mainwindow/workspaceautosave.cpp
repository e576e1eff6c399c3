// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "mainwindow/workspaceautosave.h"

#include <QTabBar>
#include <QTimer>

#include "settings/settings.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/workspacetabs.h"
#include "workspace/workspacestore.h"

// Writes the open tabs to the store a short while after something about them changes. The tab
// manager's signals all lead to changed(), which starts the single-shot timer if it is idle. Its
// timeout calls save(), which captures the tabs and writes them only when they differ from
// lastSaved.
WorkspaceAutosave::WorkspaceAutosave(Settings *settings, SessionTabManager *tabs, const WorkspaceStore *store,
                                     QObject *parent, int delay)
    : QObject(parent), settings(settings), tabs(tabs), store(store), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    timer->setInterval(delay);
    connect(timer, &QTimer::timeout, this, &WorkspaceAutosave::save);
    connect(tabs, &SessionTabManager::tabCountChanged, this, &WorkspaceAutosave::changed);
    connect(tabs, &QTabWidget::currentChanged, this, &WorkspaceAutosave::changed);
    connect(tabs->tabBar(), &QTabBar::tabMoved, this, &WorkspaceAutosave::changed);
    connect(tabs, &SessionTabManager::terminalTitleChanged, this, &WorkspaceAutosave::changed);
    connect(tabs, &SessionTabManager::broadcastingAllTabsChanged, this, &WorkspaceAutosave::changed);
    connect(tabs, &SessionTabManager::broadcastExclusionChanged, this, &WorkspaceAutosave::changed);
}

void WorkspaceAutosave::stop()
{
    // Stopping the timer alone would not do: a signal from a closing tab would start it again.
    stopped = true;
    timer->stop();
}

bool WorkspaceAutosave::isPending() const
{
    return timer->isActive();
}

void WorkspaceAutosave::changed()
{
    // Not restarted by every change: a tab whose title changes all the time still gets saved.
    if (!stopped && !timer->isActive())
        timer->start();
}

void WorkspaceAutosave::save()
{
    // The setting is read at each timeout, so switching it needs no restart.
    if (stopped || !settings->value(SettingKeys::autoSaveWorkspace))
        return;
    const WorkspaceState state = WorkspaceTabs::capture(*tabs);
    if (state == lastSaved)
        return;
    // A failed write is announced by the store and tried again with the next change.
    if (store->save(state)) {
        // Moved on only after a successful write, so tabs that failed to save still count as
        // different.
        lastSaved = state;
        emit saved();
    }
}
