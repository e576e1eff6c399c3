// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessiontabmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>

#include <functional>

#include <qtermwidget.h>

#include "secretsui/secretprompter.h"
#include "ui/plaintext.h"
#include "settings/settings.h"
#include "ssh/sshconfig.h"
#include "ssh/sshlaunch.h"
#include "ssh/sshsession.h"
#include "ssh/sshsessionstore.h"
#include "terminal/closeconfirmation.h"
#include "terminal/terminalprofile.h"
#include "terminal/terminalsession.h"
#include "terminal/terminalsetup.h"

namespace {

const QString failedMark = QStringLiteral("\u26A0 ");
const QString broadcastMark = QStringLiteral("\u21F6 ");
const QString activityMark = QStringLiteral("\u2022 ");
const QString bellMark = QStringLiteral("\u266A ");

// Longer names are cut in the middle, where a path or a host name says least.
constexpr int titleCharacters = 32;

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
    connect(this, &QTabWidget::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0)
            renameTab(index);
    });
    connect(settings, &Settings::settingsChanged, this, &SessionTabManager::onSettingChanged);
}

void SessionTabManager::setSessionStore(SSHSessionStore *store)
{
    sessionStore = store;
}

TerminalSession *SessionTabManager::createSession(const SSHSession &destination)
{
    // New terminals open at the zoom last chosen, in their own look from the start: a scheme
    // set twice would paint the screen twice.
    return new TerminalSession(TerminalProfile::forSession(settings, destination),
                               int(settings->value(SettingKeys::zoomLevel)));
}

TerminalSession *SessionTabManager::createSession()
{
    return createSession(SSHSession());
}

void SessionTabManager::startLocal(TerminalSession *session, const QString &shell, const QString &directory)
{
    session->startLocal(shell.isEmpty() ? settings->shellProgram() : shell, directory);
}

void SessionTabManager::startSsh(TerminalSession *session, const SSHSession &destination)
{
    SSHLaunchDefaults defaults;
    defaults.identityFile = settings->value(SettingKeys::defaultSshIdentityFile);
    defaults.connectTimeout = int(settings->value(SettingKeys::sshConnectTimeout));
    defaults.serverAliveInterval = int(settings->value(SettingKeys::sshServerAliveInterval));
    SSHLaunch launch = sshLaunch(destination, defaults, SSHConfig(SSHConfig::userConfigPath()));
    // ssh asks for passwords and passphrases through Kelvora, which may answer from the keyring.
    if (secretPrompter)
        launch.environment +=
            secretPrompter->environmentFor(session->terminal(), destination.id, destination.displayName());
    session->startSsh(destination, launch);
}

QString SessionTabManager::nextLocalTitle() const
{
    static const QRegularExpression numbered(QStringLiteral("^Term ([1-9][0-9]{0,8})$"));
    QSet<int> used;
    for (const TerminalSession *session : sessions()) {
        const QRegularExpressionMatch match = numbered.match(session->userTitle());
        if (!session->isSsh() && match.hasMatch())
            used.insert(match.captured(1).toInt());
    }
    int number = 1;
    while (used.contains(number))
        ++number;
    return QStringLiteral("Term %1").arg(number);
}

TerminalSession *SessionTabManager::newTerminalTab(const QString &shell, const QString &workingDirectory)
{
    TerminalSession *session = createSession();
    startLocal(session, shell, workingDirectory);
    return addTab(session, nextLocalTitle());
}

TerminalSession *SessionTabManager::openSshTab(const SSHSession &destination, const QString &title)
{
    TerminalSession *session = createSession(destination);
    startSsh(session, destination);
    return addTab(session, title.isEmpty() ? destination.displayName() : title);
}

TerminalSession *SessionTabManager::addTab(TerminalSession *session, const QString &text, int position)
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
    updateActivityWatch();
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
    connect(session, &TerminalSession::activitySeen, this, [this, session] { onActivity(session); });
    connect(session, &TerminalSession::bellRang, this, [this, session] { onBell(session); });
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

// The tab shows its name, cut to a sensible length, after the marks of a failed or broadcasting
// pane and of what happened while it was in the background; the tooltip has the whole name and
// the title the program set.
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
    QString shown = title;
    if (shown.size() > titleCharacters) {
        const int keep = (titleCharacters - 1) / 2;
        shown = shown.left(titleCharacters - 1 - keep) + QChar(0x2026) + shown.right(keep);
    }
    // A lone ampersand would underline the next letter as a shortcut.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    const TerminalTab::Marks marks = tab->marks();
    if (marks.activity)
        shown.prepend(activityMark);
    if (marks.bell)
        shown.prepend(bellMark);
    if (failed)
        shown.prepend(failedMark);
    if (tab->isBroadcasting())
        shown.prepend(broadcastMark);
    if (tabText(index) != shown)
        setTabText(index, shown);
    setTabIcon(index, colorMark(focused->isSsh() ? focused->sshSession().color : QString()));
    QString tip = title;
    const QString programTitle = focused->programTitle().trimmed();
    if (!programTitle.isEmpty() && programTitle != title)
        tip += QLatin1Char('\n') + programTitle;
    // The title comes from whatever runs in the terminal, possibly a remote program. A tooltip
    // that looks like markup would be rendered as such; this one shows the characters as sent.
    setTabToolTip(index, plainToolTip(tip));
}

TerminalSession *SessionTabManager::startLike(const TerminalSession *source)
{
    TerminalSession *added = nullptr;
    if (source->isSsh()) {
        // A saved session runs as the store has it now; a typed one as it was typed.
        SSHSession destination = source->sshSession();
        if (!destination.id.isEmpty() && sessionStore) {
            const SSHSession stored = sessionStore->session(destination.id);
            if (!stored.id.isEmpty())
                destination = stored;
        }
        added = createSession(destination);
        added->setZoom(source->zoom());
        startSsh(added, destination);
    } else {
        added = createSession();
        added->setZoom(source->zoom());
        startLocal(added, source->localProgram(), source->workingDirectory());
    }
    return added;
}

TerminalSession *SessionTabManager::duplicateTab(int index)
{
    const TerminalSession *source = sessionAt(index);
    if (!source)
        return nullptr;
    TerminalSession *added = startLike(source);
    return addTab(added, source->isSsh() ? source->userTitle() : nextLocalTitle(), index + 1);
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
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("renameTabDialog"));
    dialog.setWindowTitle(QStringLiteral("Rename Tab"));
    dialog.setLabelText(QStringLiteral("Name (empty: named by what runs in it):"));
    dialog.setTextValue(before);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setObjectName(QStringLiteral("renameTabEdit"));
    // The tab may close while the dialog is up; the name then goes nowhere.
    if (dialog.exec() != QDialog::Accepted || !tab)
        return;
    const QString name = dialog.textValue().trimmed();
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
    TerminalSession *added = startLike(source);
    added->setUserTitle(source->userTitle());
    watch(added);
    tab->split(source, added, orientation);
    updateActivityWatch();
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

void SessionTabManager::setSessionTheme(const QString &sessionId, const QString &theme)
{
    if (sessionId.isEmpty())
        return;
    for (TerminalSession *session : sessions()) {
        if (session->isSsh() && session->sshSession().id == sessionId) {
            session->setSshTerminalTheme(theme);
            session->setProfile(TerminalProfile::forSession(settings, session->sshSession()));
        }
    }
}

void SessionTabManager::applyProfiles()
{
    for (TerminalSession *session : sessions())
        session->setProfile(TerminalProfile::forSession(settings, session->sshSession()));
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
    // Visiting a tab is seeing what it marked.
    if (TerminalTab *tab = tabAt(index)) {
        tab->setMarks({});
        refreshTab(tab);
    }
    updateActivityWatch();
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
    return reconnectSession(sessionAt(index));
}

bool SessionTabManager::reconnectSession(TerminalSession *target)
{
    const QPointer<TerminalSession> session = target;
    if (!session || !session->isSsh())
        return false;
    if (session->isBusy() && settings->value(SettingKeys::confirmCloseRunning)) {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Reconnect"),
                             QStringLiteral("Close the running connection to %1 and connect again?")
                                 .arg(session->sshSession().displayName()),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName(QStringLiteral("reconnectQuestion"));
        question.setTextFormat(Qt::PlainText);
        question.setDefaultButton(QMessageBox::Yes);
        // The connection may end by itself while the question is up.
        if (question.exec() != QMessageBox::Yes || !session)
            return false;
    }
    return session->reconnect();
}

void SessionTabManager::onActivity(TerminalSession *session)
{
    auto *tab = qobject_cast<TerminalTab *>(session->parent());
    if (!tab || tab == currentWidget() || !settings->value(SettingKeys::markTabActivity))
        return;
    TerminalTab::Marks marks = tab->marks();
    marks.activity = true;
    tab->setMarks(marks);
    refreshTab(tab);
    // One mark is enough: the tab's panes stop looking until it is visited.
    updateActivityWatch();
}

void SessionTabManager::onBell(TerminalSession *session)
{
    auto *tab = qobject_cast<TerminalTab *>(session->parent());
    if (!tab || !settings->value(SettingKeys::markTabBell))
        return;
    if (tab != currentWidget() && !tab->marks().bell) {
        TerminalTab::Marks marks = tab->marks();
        marks.bell = true;
        tab->setMarks(marks);
        refreshTab(tab);
    }
    // Someone working in another window learns of it through the desktop (a blinking task bar
    // entry) until they come back.
    QWidget *top = window();
    if (!top->isActiveWindow())
        QApplication::alert(top);
}

void SessionTabManager::updateActivityWatch()
{
    const bool marking = settings->value(SettingKeys::markTabActivity);
    for (int i = 0; i < count(); ++i) {
        TerminalTab *tab = tabAt(i);
        if (!tab)
            continue;
        const bool watching = marking && i != currentIndex() && !tab->marks().activity;
        for (TerminalSession *session : tab->sessions())
            session->setWatchingActivity(watching);
    }
}

void SessionTabManager::onSettingChanged(const QString &key)
{
    const bool activity = key == QLatin1String(SettingKeys::markTabActivity.key);
    const bool bell = key == QLatin1String(SettingKeys::markTabBell.key);
    if (!activity && !bell)
        return;
    // Marks made before they were turned off go with them.
    for (int i = 0; i < count(); ++i) {
        TerminalTab *tab = tabAt(i);
        if (!tab)
            continue;
        TerminalTab::Marks marks = tab->marks();
        if (!settings->value(SettingKeys::markTabActivity))
            marks.activity = false;
        if (!settings->value(SettingKeys::markTabBell))
            marks.bell = false;
        tab->setMarks(marks);
        refreshTab(tab);
    }
    updateActivityWatch();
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
        // The name as shown, whole and without marks, and the one the user gave.
        tab.title = tabTitle(i);
        tab.customTitle = page->customTitle();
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
    // Only an id travels in the file: what ssh runs, and how its terminal looks, always come
    // from the store.
    if (!pane.sshSessionId.isEmpty() && sessionStore) {
        const SSHSession stored = sessionStore->session(pane.sshSessionId);
        if (!stored.id.isEmpty()) {
            TerminalSession *session = createSession(stored);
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
        TerminalSession *session = createSession(typed);
        startSsh(session, typed);
        session->setUserTitle(typedTitle.isEmpty() ? typed.displayName() : typedTitle);
        return session;
    }
    // A session deleted since the last run comes back as a local shell where it was.
    TerminalSession *session = createSession();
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
        const QString localTitle = nextLocalTitle();
        // A typed connection keeps the name it was opened with, unless the user gave one.
        const QString typedTitle = tab.customTitle.isEmpty() ? tab.title : QString();
        QList<TerminalSession *> sessions;
        for (const WorkspaceState::Pane &pane : panes)
            sessions << startPane(pane, typedTitle, localTitle);
        addTab(sessions.first(), sessions.first()->userTitle());
        TerminalTab *page = tabAt(count() - 1);
        page->setCustomTitle(tab.customTitle);
        refreshTab(page);
        if (sessions.size() > 1) {
            for (TerminalSession *session : sessions.mid(1))
                watch(session);
            page->arrange(tab.layout, sessions);
            page->focusSession(sessions.value(tab.focusedPane, sessions.first()));
        }
    }
    updateActivityWatch();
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
    auto pageIndex = [this, page] { return page ? indexOf(page) : -1; };

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("tabContextMenu"));
    auto add = [&menu, this](const QString &text, const char *name, const std::function<void()> &run) {
        QAction *action = menu.addAction(text, this, run);
        action->setObjectName(QLatin1String(name));
    };
    add(QStringLiteral("Close"), "closeTabMenuAction", [this, page] { requestCloseTabs({page}); });
    if (several)
        add(QStringLiteral("Close Other Tabs"), "closeOtherTabsMenuAction", [this, page] {
            if (!page)
                return;
            QList<QWidget *> others;
            for (int i = count() - 1; i >= 0; --i) {
                if (widget(i) != page)
                    others << widget(i);
            }
            requestCloseTabs(others);
        });
    if (session) {
        menu.addSeparator();
        add(QStringLiteral("Rename Tab..."), "renameTabMenuAction", [this, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                renameTab(i);
        });
        add(QStringLiteral("Duplicate Tab"), "duplicateTabMenuAction", [this, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                duplicateTab(i);
        });
        if (session->isSsh())
            add(QStringLiteral("Reconnect"), "reconnectMenuAction",
                [this, session] { reconnectSession(session); });
    }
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
