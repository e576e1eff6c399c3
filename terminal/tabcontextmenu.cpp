// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "tabcontextmenu.h"

#include <QMenu>
#include <QPointer>
#include <QTabBar>

#include <functional>

#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Builds a fresh menu for each right click on a tab and passes what is chosen to the
// SessionTabManager, which is also this object's parent. The bar's signal leads to popup, which
// turns the position into an index, takes guarded pointers to the page and its session, and adds
// the actions that suit them. Actions that need an index look it up again when they run, because
// the one from the click may be out of date by then.
TabContextMenu::TabContextMenu(SessionTabManager *tabs) : QObject(tabs), tabs(tabs)
{
    // The bar emits customContextMenuRequested only under this policy.
    tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs->tabBar(), &QTabBar::customContextMenuRequested, this, &TabContextMenu::popup);
}

void TabContextMenu::popup(const QPoint &pos)
{
    const int index = tabs->tabBar()->tabAt(pos);
    // A point on no tab gives -1, so a right click beside the tabs opens nothing.
    if (index < 0)
        return;
    // Actions act on the page that was clicked, found again by pointer since the menu runs
    // a nested event loop during which tabs may move or close.
    const QPointer<QWidget> page = tabs->widget(index);
    const QPointer<TerminalSession> session = tabs->sessionAt(index);
    const bool several = tabs->count() > 1;
    SessionTabManager *const manager = tabs;
    // If the third page was clicked and the first tab closes meanwhile, this gives 1 instead of 2;
    // once the page is destroyed it gives -1, which the callers skip.
    auto pageIndex = [manager, page] { return page ? manager->indexOf(page) : -1; };
    // Gathered when Close All runs, so tabs added while the menu was open are included.
    auto pages = [manager] {
        QList<QWidget *> list;
        for (int i = 0; i < manager->count(); ++i)
            list.append(manager->widget(i));
        return list;
    };

    QMenu menu(tabs);
    menu.setObjectName(QStringLiteral("tabContextMenu"));
    auto add = [&menu, manager](const QString &text, const char *name, const std::function<void()> &run) {
        QAction *action = menu.addAction(text, manager, run);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    add(QStringLiteral("Close"), "closeTabMenuAction",
        [manager, page] { manager->requestCloseTabs({page}); });
    if (several)
        add(QStringLiteral("Close Other Tabs"), "closeOtherTabsMenuAction", [manager, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                manager->requestCloseOtherTabs(i);
        });
    // A page without a session gets only the closing actions and New Tab.
    if (session) {
        menu.addSeparator();
        add(QStringLiteral("Rename Tab..."), "renameTabMenuAction", [manager, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                manager->renameTab(i);
        });
        add(QStringLiteral("Duplicate Tab"), "duplicateTabMenuAction", [manager, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                manager->duplicateTab(i);
        });
        if (session->isSsh())
            add(QStringLiteral("Reconnect"), "reconnectMenuAction",
                [manager, session] { manager->reconnect(session); });
    }
    menu.addSeparator();
    add(QStringLiteral("New Tab"), "newTabMenuAction",
        [manager] { manager->newTerminalTab(QString(), QString()); });
    if (several)
        add(QStringLiteral("Close All"), "closeAllTabsMenuAction",
            [manager, pages] { manager->requestCloseTabs(pages()); });
    if (session) {
        menu.addSeparator();
        // Enabled or not is settled as the menu is built; a folder reported while it is open
        // changes nothing until the next click.
        QAction *copyFolder = add(QStringLiteral("Copy Working Directory"), "copyWorkingDirectoryMenuAction",
                                  [manager, pageIndex] {
                                      const int i = pageIndex();
                                      if (i >= 0)
                                          manager->copyWorkingDirectory(i);
                                  });
        // An SSH pane knows its folder only once the remote shell reports it.
        copyFolder->setEnabled(!session->isSsh() || !session->remoteFolder().isEmpty());
    }
    // Blocks until the menu closes, which keeps the menu on the stack alive while it is used.
    menu.exec(tabs->tabBar()->mapToGlobal(pos));
}
