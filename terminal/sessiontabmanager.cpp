// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessiontabmanager.h"

#include <QPointer>
#include <QTabBar>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "settings/isolatedtext.h"
#include "ssh/sshlaunchtargets.h"
#include "ssh/sshsession.h"
#include "ui/plaintext.h"
#include "terminal/closeconfirmation.h"
#include "terminal/tabcontextmenu.h"
#include "terminal/tablabel.h"
#include "terminal/tabmarks.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"

SessionTabManager::SessionTabManager(Settings *settings, QWidget *parent)
    : QTabWidget(parent), settings(settings), starter(new TerminalLauncher(settings, this)),
      marks(new TabMarks(this, settings))
{
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    new TabContextMenu(this);
    connect(this, &QTabWidget::tabCloseRequested, this, &SessionTabManager::requestCloseTab);
    connect(this, &QTabWidget::currentChanged, this, &SessionTabManager::onCurrentChanged);
    connect(this, &QTabWidget::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0)
            renameTab(index);
    });
    connect(marks, &TabMarks::changed, this, &SessionTabManager::refreshTab);
}

QString SessionTabManager::nextLocalTitle() const
{
    return TabLabel::nextLocalTitle(sessions());
}

TerminalSession *SessionTabManager::newTerminalTab(const QString &shell, const QString &workingDirectory)
{
    TerminalSession *session = starter->startLocal(shell, workingDirectory);
    addTab(session, nextLocalTitle());
    return session;
}

TerminalSession *SessionTabManager::openSshTab(const SSHSession &destination, const QString &title)
{
    TerminalSession *session = starter->startSsh(destination);
    addTab(session, title.isEmpty() ? destination.displayName() : title);
    return session;
}

TerminalTab *SessionTabManager::addTab(TerminalSession *session, const QString &text, int position)
{
    session->setUserTitle(text);
    auto *tab = new TerminalTab(session);
    tab->setObjectName(QStringLiteral("terminalTab"));
    connect(tab, &TerminalTab::focusedSessionChanged, this, [this, tab](TerminalSession *focused) {
        refreshTab(tab);
        if (tab == currentWidget()) {
            emit currentTerminalChanged(focused ? focused->terminal() : nullptr);
            if (focused && !focused->programTitle().isEmpty())
                emit terminalTitleChanged(focused->programTitle());
        }
    });
    watch(session);
    const int index = QTabWidget::insertTab(position, tab, text);
    refreshTab(tab);
    setCurrentIndex(index);
    marks->updateWatch();
    emit tabCountChanged(count());
    return tab;
}

void SessionTabManager::arrangePanes(TerminalTab *tab, const WorkspaceState::Layout &layout,
                                     const QList<TerminalSession *> &panes, int focusedPane)
{
    for (TerminalSession *session : panes.mid(1))
        watch(session);
    tab->arrange(layout, panes);
    tab->focusSession(panes.value(focusedPane, panes.first()));
    marks->updateWatch();
}

void SessionTabManager::forget(TerminalSession *session)
{
    disconnect(session, nullptr, this, nullptr);
    marks->forget(session);
}

void SessionTabManager::watch(TerminalSession *session)
{
    connect(session, &TerminalSession::finished, this, [this, session] { closePane(session); });
    connect(session, &TerminalSession::stateChanged, this, [this, session] {
        if (auto *tab = qobject_cast<TerminalTab *>(session->parent()))
            refreshTab(tab);
    });
    marks->watch(session);
    connect(session, &TerminalSession::sshLinkActivated, this, [this](const QString &address) {
        SSHSession destination;
        QString reason;
        if (parseSshAddress(address, &destination, &reason))
            openSshTab(destination, QString());
        else
            showPlainMessage(
                window(), QMessageBox::Warning, QStringLiteral("Kelvora"),
                QStringLiteral("\"%1\" is not an SSH address: %2.").arg(isolatedText(address), reason));
    });
    connect(session, &TerminalSession::programTitleChanged, this, [this, session](const QString &title) {
        auto *tab = qobject_cast<TerminalTab *>(session->parent());
        if (!tab || tab->focusedSession() != session)
            return;
        refreshTab(tab);
        if (tab == currentWidget())
            emit terminalTitleChanged(title);
    });
}

QString SessionTabManager::tabTitle(int index) const
{
    const TerminalTab *tab = tabAt(index);
    const TerminalSession *focused = tab ? tab->focusedSession() : nullptr;
    if (!focused)
        return QString();
    return tab->customTitle().isEmpty() ? focused->displayTitle() : tab->customTitle();
}

void SessionTabManager::refreshTab(TerminalTab *tab)
{
    const int index = indexOf(tab);
    TerminalSession *focused = tab->focusedSession();
    if (index < 0 || !focused)
        return;
    bool failed = false;
    for (const TerminalSession *session : tab->sessions())
        failed = failed || session->isFailed();
    const QString title = tabTitle(index);
    const QString shown = TabLabel::text(title, tab->marks(), failed, tab->isBroadcasting());
    if (tabText(index) != shown)
        setTabText(index, shown);
    setTabIcon(index, TabLabel::colorMark(focused->isSsh() ? focused->sshSession().color : QString()));
    setTabToolTip(index, TabLabel::toolTip(title, focused->programTitle()));
}

TerminalSession *SessionTabManager::duplicateTab(int index)
{
    const TerminalSession *source = sessionAt(index);
    if (!source)
        return nullptr;
    TerminalSession *added = starter->startLike(source);
    addTab(added, source->isSsh() ? source->userTitle() : nextLocalTitle(), index + 1);
    return added;
}

void SessionTabManager::setCustomTitle(int index, const QString &title)
{
    TerminalTab *tab = tabAt(index);
    if (!tab)
        return;
    tab->setCustomTitle(title);
    refreshTab(tab);
}

void SessionTabManager::renameTab(int index)
{
    const QPointer<TerminalTab> tab = tabAt(index);
    if (!tab)
        return;
    const QString before = tabTitle(index);
    QString name = before;
    // The tab may close while the dialog is up; the name then goes nowhere.
    if (!TabLabel::askName(this, &name) || !tab)
        return;
    // Taking the name as offered changes nothing: a tab named by its program stays so.
    if (name == before && tab->customTitle().isEmpty())
        return;
    setCustomTitle(indexOf(tab), name);
}

TerminalSession *SessionTabManager::splitCurrent(Qt::Orientation orientation)
{
    TerminalTab *tab = tabAt(currentIndex());
    TerminalSession *source = currentSession();
    if (!tab || !source)
        return nullptr;
    TerminalSession *added = starter->startLike(source);
    added->setUserTitle(source->userTitle());
    watch(added);
    tab->split(source, added, orientation);
    marks->updateWatch();
    return added;
}

void SessionTabManager::setSessionLook(const SSHSession &edited)
{
    if (edited.id.isEmpty())
        return;
    for (int i = 0; i < count(); ++i) {
        TerminalTab *tab = tabAt(i);
        for (TerminalSession *session : tab ? tab->sessions() : QList<TerminalSession *>()) {
            if (!session->isSsh() || session->sshSession().id != edited.id)
                continue;
            session->setSshColor(edited.color);
            session->setSshTerminalTheme(edited.terminalTheme);
            starter->applyProfile(session);
        }
        if (tab)
            refreshTab(tab);
    }
}

void SessionTabManager::applyProfiles()
{
    for (TerminalSession *session : sessions())
        starter->applyProfile(session);
}

bool SessionTabManager::closePane(TerminalSession *session)
{
    auto *tab = session ? qobject_cast<TerminalTab *>(session->parent()) : nullptr;
    const int index = tab ? indexOf(tab) : -1;
    if (index < 0)
        return false;
    if (tab->sessions().size() <= 1)
        return closeTab(index);
    // Cut it off first so a late signal cannot reach a pane that is gone.
    forget(session);
    tab->remove(session);
    refreshTab(tab);
    return true;
}

bool SessionTabManager::requestClosePane(TerminalSession *session)
{
    // The question runs an event loop, in which the pane may close by itself.
    const QPointer<TerminalSession> asked = session;
    return session && CloseConfirmation::mayClose(this, settings, {session}) && asked && closePane(asked);
}

bool SessionTabManager::requestCloseTab(int index)
{
    if (index < 0)
        index = currentIndex();
    return requestCloseTabs({widget(index)}) > 0;
}

int SessionTabManager::requestCloseTabs(const QList<QWidget *> &pages)
{
    QList<QPointer<QWidget>> asked;
    QList<TerminalSession *> panes;
    for (QWidget *page : pages) {
        if (!page || indexOf(page) < 0)
            continue;
        asked << page;
        if (auto *tab = qobject_cast<TerminalTab *>(page))
            panes += tab->sessions();
    }
    if (asked.isEmpty() || !CloseConfirmation::mayClose(this, settings, panes))
        return 0;
    int closed = 0;
    for (const QPointer<QWidget> &page : asked) {
        if (page && closeTab(indexOf(page)))
            ++closed;
    }
    return closed;
}

int SessionTabManager::busyTabCount() const
{
    int busy = 0;
    for (int i = 0; i < count(); ++i) {
        if (const TerminalTab *tab = tabAt(i))
            busy += CloseConfirmation::busyCount(tab->sessions()) > 0 ? 1 : 0;
    }
    return busy;
}

bool SessionTabManager::focusNeighbour(TerminalTab::Direction direction)
{
    TerminalTab *tab = tabAt(currentIndex());
    TerminalSession *next = tab ? tab->neighbour(direction) : nullptr;
    if (next)
        tab->focusSession(next);
    return next != nullptr;
}

bool SessionTabManager::isBroadcasting(int index) const
{
    const TerminalTab *tab = tabAt(index);
    return tab && tab->isBroadcasting();
}

void SessionTabManager::setBroadcasting(int index, bool on)
{
    TerminalTab *tab = tabAt(index);
    if (!tab || tab->isBroadcasting() == on)
        return;
    tab->setBroadcasting(on);
    // On the tab as well, where it shows from every other tab.
    tabBar()->setTabTextColor(index, on ? PaneFrame::markColor(PaneFrame::Mark::BroadcastFocused, palette())
                                        : QColor());
    refreshTab(tab);
    if (index == currentIndex())
        emit broadcastingChanged(on);
}

bool SessionTabManager::closeTab(int index)
{
    if (index < 0)
        index = currentIndex();
    if (index < 0 || index >= count())
        return false;
    QWidget *page = widget(index);
    if (auto *tab = qobject_cast<TerminalTab *>(page)) {
        // Cut the panes off first so a late finished() cannot reach a tab that is gone.
        for (TerminalSession *session : tab->sessions())
            forget(session);
        disconnect(tab, nullptr, this, nullptr);
    }
    removeTab(index);
    page->deleteLater();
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

TerminalTab *SessionTabManager::tabAt(int index) const
{
    return qobject_cast<TerminalTab *>(widget(index));
}

TerminalSession *SessionTabManager::sessionAt(int index) const
{
    const TerminalTab *tab = tabAt(index);
    return tab ? tab->focusedSession() : nullptr;
}

TerminalSession *SessionTabManager::currentSession() const
{
    return sessionAt(currentIndex());
}

QTermWidget *SessionTabManager::currentTerminal() const
{
    const TerminalSession *session = currentSession();
    return session ? session->terminal() : nullptr;
}

QList<TerminalSession *> SessionTabManager::sessions() const
{
    QList<TerminalSession *> list;
    for (int i = 0; i < count(); ++i) {
        if (const TerminalTab *tab = tabAt(i))
            list << tab->sessions();
    }
    return list;
}

QList<QTermWidget *> SessionTabManager::terminals() const
{
    QList<QTermWidget *> list;
    for (const TerminalSession *session : sessions())
        list << session->terminal();
    return list;
}

void SessionTabManager::onCurrentChanged(int index)
{
    // Visiting a tab is seeing what it marked.
    if (TerminalTab *tab = tabAt(index))
        marks->visit(tab);
    marks->updateWatch();
    TerminalSession *session = sessionAt(index);
    emit currentTerminalChanged(session ? session->terminal() : nullptr);
    emit broadcastingChanged(isBroadcasting(index));
    if (session)
        session->terminal()->setFocus(Qt::OtherFocusReason);
}

bool SessionTabManager::isFailed(int index) const
{
    const TerminalSession *session = sessionAt(index);
    return session && session->isFailed();
}

bool SessionTabManager::reconnect(int index)
{
    return reconnect(sessionAt(index));
}

bool SessionTabManager::reconnect(TerminalSession *target)
{
    const QPointer<TerminalSession> session = target;
    if (!session || !session->isSsh())
        return false;
    // The connection may end by itself while the question is up.
    if (!CloseConfirmation::mayReconnect(this, settings, session) || !session)
        return false;
    return session->reconnect();
}
