// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessiontabmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTabBar>

#include <functional>

#include <qtermwidget.h>

#include "secretsui/secretprompter.h"
#include "ui/plaintext.h"
#include "settings/settings.h"
#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "terminal/closeconfirmation.h"
#include "terminal/terminalprofile.h"
#include "terminal/terminalsession.h"
#include "terminal/terminalsetup.h"

namespace {

const QString failedMark = QStringLiteral("\u26A0 ");
const QString broadcastMark = QStringLiteral("\u21F6 ");

// A dot of the session's colour before the tab's text; no icon for no (or no valid) colour.
QIcon colorMark(const QString &color)
{
    const QColor fill(color);
    if (color.isEmpty() || !fill.isValid())
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline keeps a dot as dark or as light as the tab bar in sight.
    painter.setPen(QPen(fill.lightness() > 128 ? fill.darker(160) : fill.lighter(160), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

SessionTabManager::SessionTabManager(Settings *settings, QWidget *parent)
    : QTabWidget(parent), settings(settings)
{
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QTabBar::customContextMenuRequested, this, &SessionTabManager::showTabContextMenu);
    connect(this, &QTabWidget::tabCloseRequested, this, &SessionTabManager::requestCloseTab);
    connect(this, &QTabWidget::currentChanged, this, &SessionTabManager::onCurrentChanged);
}

void SessionTabManager::setSessionStore(SSHSessionStore *store)
{
    sessionStore = store;
}

TerminalSession *SessionTabManager::createSession()
{
    // New terminals open at the zoom last chosen.
    return new TerminalSession(TerminalProfile::fromSettings(settings),
                               int(settings->value(SettingKeys::zoomLevel)));
}

void SessionTabManager::startLocal(TerminalSession *session, const QString &shell, const QString &directory)
{
    session->startLocal(shell.isEmpty() ? settings->shellProgram() : shell, directory);
}

void SessionTabManager::startSsh(TerminalSession *session, const SSHSession &destination)
{
    // ssh asks for passwords and passphrases through Kelvora, which may answer from the keyring.
    if (secretPrompter) {
        const QStringList askpass =
            secretPrompter->environmentFor(session->terminal(), destination.id, destination.displayName());
        if (!askpass.isEmpty())
            session->terminal()->setEnvironment(terminalEnvironment(QProcess::systemEnvironment()) + askpass);
    }
    session->startSsh(destination, settings->value(SettingKeys::defaultSshIdentityFile));
}

TerminalSession *SessionTabManager::newTerminalTab(const QString &shell, const QString &workingDirectory)
{
    TerminalSession *session = createSession();
    startLocal(session, shell, workingDirectory);
    ++counter;
    return addTab(session, QStringLiteral("Term %1").arg(counter));
}

TerminalSession *SessionTabManager::openSshTab(const SSHSession &destination, const QString &title)
{
    TerminalSession *session = createSession();
    startSsh(session, destination);
    ++counter;
    return addTab(session, title.isEmpty() ? destination.displayName() : title);
}

TerminalSession *SessionTabManager::addTab(TerminalSession *session, const QString &text)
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
    const int index = QTabWidget::addTab(tab, text);
    setCurrentIndex(index);
    emit tabCountChanged(count());
    return session;
}

void SessionTabManager::watch(TerminalSession *session)
{
    connect(session, &TerminalSession::finished, this, [this, session] { closePane(session); });
    connect(session, &TerminalSession::stateChanged, this, [this, session] {
        if (auto *tab = qobject_cast<TerminalTab *>(session->parent()))
            refreshTab(tab);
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

// The tab shows its focused pane: its title, marked when a pane of the tab failed, and as a
// tooltip the title its program set.
void SessionTabManager::refreshTab(TerminalTab *tab)
{
    const int index = indexOf(tab);
    TerminalSession *focused = tab->focusedSession();
    if (index < 0 || !focused)
        return;
    bool failed = false;
    for (const TerminalSession *session : tab->sessions())
        failed = failed || session->isFailed();
    QString text = focused->userTitle();
    if (failed)
        text.prepend(failedMark);
    if (tab->isBroadcasting())
        text.prepend(broadcastMark);
    setTabText(index, text);
    setTabIcon(index, colorMark(focused->isSsh() ? focused->sshSession().color : QString()));
    // The title comes from whatever runs in the terminal, possibly a remote program. A tooltip
    // that looks like markup would be rendered as such; this one shows the characters as sent.
    setTabToolTip(index, plainToolTip(focused->programTitle()));
}

TerminalSession *SessionTabManager::splitCurrent(Qt::Orientation orientation)
{
    TerminalTab *tab = tabAt(currentIndex());
    TerminalSession *source = currentSession();
    if (!tab || !source)
        return nullptr;
    TerminalSession *added = createSession();
    added->setZoom(source->zoom());
    if (source->isSsh()) {
        // A saved session runs as the store has it now; a typed one as it was typed.
        SSHSession destination = source->sshSession();
        if (!destination.id.isEmpty() && sessionStore) {
            const SSHSession stored = sessionStore->session(destination.id);
            if (!stored.id.isEmpty())
                destination = stored;
        }
        startSsh(added, destination);
    } else {
        startLocal(added, source->localProgram(), source->workingDirectory());
    }
    added->setUserTitle(source->userTitle());
    watch(added);
    tab->split(source, added, orientation);
    return added;
}

void SessionTabManager::setSessionColor(const QString &sessionId, const QString &color)
{
    if (sessionId.isEmpty())
        return;
    for (int i = 0; i < count(); ++i) {
        TerminalTab *tab = tabAt(i);
        if (!tab)
            continue;
        for (TerminalSession *session : tab->sessions()) {
            if (session->isSsh() && session->sshSession().id == sessionId)
                session->setSshColor(color);
        }
        refreshTab(tab);
    }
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
    disconnect(session, nullptr, this, nullptr);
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
            disconnect(session, nullptr, this, nullptr);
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
    TerminalSession *session = sessionAt(index);
    return session && session->reconnect();
}

namespace {

// What session.json keeps of a pane: where it is, and a saved session's id or a typed destination.
WorkspaceState::Pane describePane(const TerminalSession *session)
{
    WorkspaceState::Pane pane;
    pane.cwd = session->workingDirectory();
    if (session->isSsh()) {
        const SSHSession &destination = session->sshSession();
        pane.sshSessionId = destination.id;
        // An SSH pane without an id is a typed connection: it comes back by its destination,
        // from which ssh's arguments are built by the same rules as for saved sessions.
        if (pane.sshSessionId.isEmpty())
            pane.quickConnect = {destination.host, destination.port, destination.username};
    }
    return pane;
}

} // namespace

WorkspaceState SessionTabManager::workspaceState() const
{
    WorkspaceState state;
    for (int i = 0; i < count(); ++i) {
        const TerminalTab *page = tabAt(i);
        const TerminalSession *focused = page ? page->focusedSession() : nullptr;
        if (!focused)
            continue;
        WorkspaceState::Tab tab;
        // The title as given, without the marks of a failed or broadcasting tab.
        tab.title = focused->userTitle();
        const WorkspaceState::Pane pane = describePane(focused);
        tab.cwd = pane.cwd;
        tab.sshSessionId = pane.sshSessionId;
        tab.quickConnect = pane.quickConnect;
        const QList<TerminalSession *> panes = page->sessions();
        if (panes.size() > 1) {
            tab.layout = page->paneLayout(describePane);
            tab.focusedPane = int(panes.indexOf(const_cast<TerminalSession *>(focused)));
        }
        state.tabs.append(tab);
    }
    state.activeIndex = currentIndex();
    return state;
}

TerminalSession *SessionTabManager::startPane(const WorkspaceState::Pane &pane, const QString &typedTitle,
                                              const QString &localTitle)
{
    TerminalSession *session = createSession();
    // Only an id travels in the file: what ssh runs always comes from the store.
    if (!pane.sshSessionId.isEmpty() && sessionStore) {
        const SSHSession stored = sessionStore->session(pane.sshSessionId);
        if (!stored.id.isEmpty()) {
            startSsh(session, stored);
            session->setUserTitle(stored.displayName());
            return session;
        }
    }
    if (pane.sshSessionId.isEmpty() && !pane.quickConnect.host.isEmpty()) {
        SSHSession typed;
        typed.host = pane.quickConnect.host;
        typed.port = pane.quickConnect.port;
        typed.username = pane.quickConnect.username;
        startSsh(session, typed);
        session->setUserTitle(typedTitle.isEmpty() ? typed.displayName() : typedTitle);
        return session;
    }
    // A session deleted since the last run comes back as a local shell where it was.
    startLocal(session, QString(), pane.cwd);
    session->setUserTitle(localTitle);
    return session;
}

bool SessionTabManager::restoreWorkspace(const WorkspaceState &state)
{
    const int first = count();
    for (const WorkspaceState::Tab &tab : state.tabs) {
        const QVector<WorkspaceState::Pane> panes =
            tab.layout.isSplit()
                ? tab.layout.panes()
                : QVector<WorkspaceState::Pane>{{tab.cwd, tab.sshSessionId, tab.quickConnect}};
        ++counter;
        const QString localTitle = QStringLiteral("Term %1").arg(counter);
        QList<TerminalSession *> sessions;
        for (const WorkspaceState::Pane &pane : panes)
            sessions << startPane(pane, tab.title, localTitle);
        addTab(sessions.first(), sessions.first()->userTitle());
        if (sessions.size() > 1) {
            TerminalTab *page = tabAt(count() - 1);
            for (TerminalSession *session : sessions.mid(1))
                watch(session);
            page->arrange(tab.layout, sessions);
            page->focusSession(sessions.value(tab.focusedPane, sessions.first()));
        }
    }
    // Every tab listed opened one tab; without an active one the last opened stays current.
    if (state.activeIndex >= 0 && first + state.activeIndex < count())
        setCurrentIndex(first + state.activeIndex);
    return !state.tabs.isEmpty();
}

void SessionTabManager::showTabContextMenu(const QPoint &pos)
{
    const int index = tabBar()->tabAt(pos);
    if (index < 0)
        return;
    // Actions act on the page that was clicked, found again by pointer since the menu runs
    // a nested event loop during which tabs may move or close.
    const QPointer<QWidget> page = widget(index);
    const QPointer<TerminalSession> session = sessionAt(index);
    const bool several = count() > 1;

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("tabContextMenu"));
    auto add = [&menu, this](const QString &text, const char *name, const std::function<void()> &run) {
        QAction *action = menu.addAction(text, this, run);
        action->setObjectName(QLatin1String(name));
    };
    add(QStringLiteral("Close"), "closeTabMenuAction", [this, page] { requestCloseTabs({page}); });
    if (several)
        add(QStringLiteral("Close Others"), "closeOtherTabsMenuAction", [this, page] {
            if (!page)
                return;
            QList<QWidget *> others;
            for (int i = count() - 1; i >= 0; --i) {
                if (widget(i) != page)
                    others << widget(i);
            }
            requestCloseTabs(others);
        });
    if (session && session->isFailed() && session->isSsh())
        add(QStringLiteral("Reconnect"), "reconnectMenuAction", [session] {
            if (session)
                session->reconnect();
        });
    menu.addSeparator();
    add(QStringLiteral("New Tab"), "newTabMenuAction", [this] { newTerminalTab(QString(), QString()); });
    if (several)
        add(QStringLiteral("Close All"), "closeAllTabsMenuAction", [this] {
            QList<QWidget *> all;
            for (int i = 0; i < count(); ++i)
                all << widget(i);
            requestCloseTabs(all);
        });
    if (session) {
        menu.addSeparator();
        add(QStringLiteral("Copy Working Directory"), "copyWorkingDirectoryMenuAction", [session] {
            const QString dir = session ? session->workingDirectory() : QString();
            if (!dir.isEmpty())
                QApplication::clipboard()->setText(dir, QClipboard::Clipboard);
        });
    }
    menu.exec(tabBar()->mapToGlobal(pos));
}
