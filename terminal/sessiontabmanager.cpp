// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessiontabmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QUrl>

#include <qtermwidget.h>

#include "settings/settings.h"

SessionTabManager::SessionTabManager(Settings *settings, QWidget *parent)
    : QTabWidget(parent), settings(settings)
{
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QTabBar::customContextMenuRequested, this, &SessionTabManager::showTabContextMenu);
    connect(this, &QTabWidget::tabCloseRequested, this, &SessionTabManager::closeTab);
    connect(this, &QTabWidget::currentChanged, this, &SessionTabManager::onCurrentChanged);
}

void SessionTabManager::setSessionStore(SSHSessionStore *store)
{
    sessionStore = store;
}

QTermWidget *SessionTabManager::createTerminal()
{
    auto *terminal = new QTermWidget(0, this);
    configureTerminal(terminal);
    return terminal;
}

QTermWidget *SessionTabManager::newTerminalTab(const QString &shell, const QString &workingDirectory)
{
    QTermWidget *terminal = createTerminal();
    terminal->setShellProgram(shell.isEmpty() ? settings->shellProgram() : shell);
    if (!workingDirectory.isEmpty())
        terminal->setWorkingDirectory(workingDirectory);
    terminal->startShellProgram();
    ++counter;
    addTerminalTab(terminal, QStringLiteral("Term %1").arg(counter));
    return terminal;
}

void SessionTabManager::addTerminalTab(QTermWidget *terminal, const QString &text)
{
    connect(terminal, &QTermWidget::finished, this, &SessionTabManager::onTerminalFinished);
    connect(terminal, &QTermWidget::titleChanged, this, &SessionTabManager::onTitleChanged);
    connect(terminal, &QTermWidget::urlActivated, this,
            [](const QUrl &url, bool) { QDesktopServices::openUrl(url); });
    const int index = addTab(terminal, text);
    setCurrentIndex(index);
    emit tabCountChanged(count());
}

bool SessionTabManager::closeTab(int index)
{
    if (index < 0)
        index = currentIndex();
    if (index < 0 || index >= count())
        return false;
    QWidget *page = widget(index);
    if (auto *terminal = qobject_cast<QTermWidget *>(page)) {
        // Cut the terminal off first so a late finished() cannot reach a tab that is gone.
        disconnect(terminal, nullptr, this, nullptr);
        removeTab(index);
        terminal->deleteLater();
    } else {
        removeTab(index);
    }
    emit tabCountChanged(count());
    return true;
}

void SessionTabManager::closeOtherTabs(int index)
{
    for (int i = count() - 1; i > index; --i)
        closeTab(i);
    for (int i = index - 1; i >= 0; --i)
        closeTab(i);
}

void SessionTabManager::closeAllTabs()
{
    while (count() > 0)
        closeTab(0);
}

QTermWidget *SessionTabManager::currentTerminal() const
{
    return qobject_cast<QTermWidget *>(currentWidget());
}

void SessionTabManager::onCurrentChanged(int index)
{
    auto *terminal = qobject_cast<QTermWidget *>(widget(index));
    emit currentTerminalChanged(terminal);
    if (terminal)
        terminal->setFocus(Qt::OtherFocusReason);
}

void SessionTabManager::onTerminalFinished()
{
    auto *terminal = qobject_cast<QTermWidget *>(sender());
    if (!terminal)
        return;
    const int index = indexOf(terminal);
    if (index >= 0)
        closeTab(index);
}

void SessionTabManager::onTitleChanged()
{
    auto *terminal = qobject_cast<QTermWidget *>(sender());
    if (!terminal)
        return;
    const int index = indexOf(terminal);
    if (index < 0)
        return;
    const QString title = terminal->title();
    setTabToolTip(index, title);
    if (index == currentIndex())
        emit terminalTitleChanged(title);
}

void SessionTabManager::showTabContextMenu(const QPoint &pos)
{
    const int index = tabBar()->tabAt(pos);
    if (index < 0)
        return;
    // Actions act on the page that was clicked, found again by pointer since the menu runs
    // a nested event loop during which tabs may move or close.
    const QPointer<QWidget> page = widget(index);
    const bool isTerminal = qobject_cast<QTermWidget *>(page) != nullptr;
    const bool several = count() > 1;
    auto pageIndex = [this, page] { return page ? indexOf(page) : -1; };

    QMenu menu;
    menu.addAction(QStringLiteral("Close"), this, [this, pageIndex] {
        const int i = pageIndex();
        if (i >= 0)
            closeTab(i);
    });
    if (several)
        menu.addAction(QStringLiteral("Close Others"), this, [this, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                closeOtherTabs(i);
        });
    menu.addSeparator();
    menu.addAction(QStringLiteral("New Tab"), this, [this] { newTerminalTab(QString(), QString()); });
    if (several)
        menu.addAction(QStringLiteral("Close All"), this, &SessionTabManager::closeAllTabs);
    if (isTerminal) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Copy Working Directory"), this, [page] {
            auto *term = qobject_cast<QTermWidget *>(page);
            if (!term)
                return;
            const QString dir = term->workingDirectory();
            if (!dir.isEmpty())
                QApplication::clipboard()->setText(dir, QClipboard::Clipboard);
        });
    }
    menu.exec(tabBar()->mapToGlobal(pos));
}
