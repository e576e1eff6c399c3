// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "tabmarks.h"

#include <QApplication>

#include "settings/settings.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"
#include "terminal/terminaltab.h"

// Turns the output and bell signals of watched sessions into marks on their tabs and announces
// them through changed. The marks are kept in the TerminalTab: each handler copies them, alters a
// flag and writes them back. updateWatch derives which panes look at their output from the
// setting, the current tab and the marks. visit clears marks without calling it, so it has to run
// after a visit or a switch of tabs for the panes to follow.
TabMarks::TabMarks(SessionTabManager *tabs, Settings *settings)
    : QObject(tabs), tabs(tabs), settings(settings)
{
    connect(settings, &Settings::settingsChanged, this, &TabMarks::onSettingChanged);
}

void TabMarks::watch(TerminalSession *session)
{
    connect(session, &TerminalSession::activitySeen, this, [this, session] { onActivity(session); });
    connect(session, &TerminalSession::bellRang, this, [this, session] { onBell(session); });
}

void TabMarks::forget(TerminalSession *session)
{
    // The null signal and slot cut both connections made in watch at once, and leave the session's
    // connections to other objects alone.
    disconnect(session, nullptr, this, nullptr);
}

void TabMarks::visit(TerminalTab *tab)
{
    tab->setMarks({});
    emit changed(tab);
}

void TabMarks::onActivity(TerminalSession *session)
{
    // The tab has to be the session's direct parent; with any other parent the signal is ignored.
    auto *tab = qobject_cast<TerminalTab *>(session->parent());
    if (!tab || tab == tabs->currentWidget() || !settings->value(SettingKeys::markTabActivity))
        return;
    TerminalTab::Marks marks = tab->marks();
    marks.activity = true;
    tab->setMarks(marks);
    emit changed(tab);
    // One mark is enough: the tab's panes stop looking until it is visited.
    updateWatch();
}

void TabMarks::onBell(TerminalSession *session)
{
    auto *tab = qobject_cast<TerminalTab *>(session->parent());
    if (!tab || !settings->value(SettingKeys::markTabBell))
        return;
    // A tab already marked is not announced again on further bells. The alert below is outside
    // this condition, so a bell in the current tab still raises it when the window is inactive.
    if (tab != tabs->currentWidget() && !tab->marks().bell) {
        TerminalTab::Marks marks = tab->marks();
        marks.bell = true;
        tab->setMarks(marks);
        emit changed(tab);
    }
    // Someone working in another window learns of it through the desktop (a blinking task bar
    // entry) until they come back.
    QWidget *top = tabs->window();
    if (!top->isActiveWindow())
        QApplication::alert(top);
}

void TabMarks::updateWatch()
{
    const bool marking = settings->value(SettingKeys::markTabActivity);
    for (int i = 0; i < tabs->count(); ++i) {
        TerminalTab *tab = tabs->tabAt(i);
        if (!tab)
            continue;
        // With three tabs, the first current and the third already marked, only the second one's
        // panes watch.
        const bool watching = marking && i != tabs->currentIndex() && !tab->marks().activity;
        for (TerminalSession *session : tab->sessions())
            session->setWatchingActivity(watching);
    }
}

void TabMarks::onSettingChanged(const QStringList &keys)
{
    const bool activity = keys.contains(QLatin1String(SettingKeys::markTabActivity.key));
    const bool bell = keys.contains(QLatin1String(SettingKeys::markTabBell.key));
    if (!activity && !bell)
        return;
    // Marks made before they were turned off go with them.
    for (int i = 0; i < tabs->count(); ++i) {
        TerminalTab *tab = tabs->tabAt(i);
        if (!tab)
            continue;
        // Flags are only cleared here: turning a setting on marks nothing that happened before.
        TerminalTab::Marks marks = tab->marks();
        if (!settings->value(SettingKeys::markTabActivity))
            marks.activity = false;
        if (!settings->value(SettingKeys::markTabBell))
            marks.bell = false;
        tab->setMarks(marks);
        emit changed(tab);
    }
    // Has to follow the loop, since it reads the marks just cleared.
    updateWatch();
}
