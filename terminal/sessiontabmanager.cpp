// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessiontabmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "settings/isolatedtext.h"
#include "ssh/sshlaunchtargets.h"
#include "ssh/sshsession.h"
#include "ui/plaintext.h"
#include "terminal/closeconfirmation.h"
#include "terminal/panedrop.h"
#include "terminal/tabcontextmenu.h"
#include "terminal/tablabel.h"
#include "terminal/tabmarks.h"
#include "terminal/terminalaccessible.h"
#include "terminal/terminallauncher.h"
#include "terminal/terminalsession.h"
#include "terminal/terminaltabbar.h"
#include "workspace/panegrid.h"

SessionTabManager::SessionTabManager(Settings *settings, QWidget *parent)
    : QTabWidget(parent), settings(settings), starter(new TerminalLauncher(settings, this)),
      marks(new TabMarks(this, settings))
{
    // The bar has to be in place before the calls below, which set up whatever tabBar() returns,
    // and before any tab is added. setMarkColors() also counts on it being a TerminalTabBar.
    setTabBar(new TerminalTabBar(this));
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    new TabContextMenu(this);
    TerminalAccessible::install();
    // Reachable with Tab like any other control: the arrows then pick a tab, Enter goes back
    // to its terminal. A click still leaves the focus in the terminal.
    tabBar()->setFocusPolicy(Qt::TabFocus);
    tabBar()->setAccessibleName(QStringLiteral("Tabs"));
    // Keys pressed on the bar pass through eventFilter() first, which gives the arrows, Home, End,
    // Enter and Escape their meaning there.
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::tabCloseRequested, this, &SessionTabManager::requestCloseTab);
    connect(this, &QTabWidget::currentChanged, this, &SessionTabManager::onCurrentChanged);
    // The index is -1 for a double click beside the tabs.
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
    // The title is worked out before the new session is in a tab, so the session does not count
    // among those the name is chosen from.
    addTab(session, nextLocalTitle());
    return session;
}

TerminalSession *SessionTabManager::openSshTab(const SSHSession &destination, const QString &title)
{
    TerminalSession *session = starter->startSsh(destination);
    addTab(session, title.isEmpty() ? destination.displayName() : title);
    return session;
}

// Every new tab comes through here with its first pane. Further panes are added to the tab
// afterwards, by splitCurrent() or arrangePanes(), and each of them needs its own watch().
TerminalTab *SessionTabManager::addTab(TerminalSession *session, const QString &text, int position)
{
    session->setUserTitle(text);
    auto *tab = new TerminalTab(session);
    tab->setObjectName(QStringLiteral("terminalTab"));
    // A tab in the background may change its focused pane too. Its label is then brought up to
    // date, but the signals about the current terminal are left to the current tab.
    connect(tab, &TerminalTab::focusedSessionChanged, this, [this, tab](TerminalSession *focused) {
        refreshTab(tab);
        if (tab == currentWidget()) {
            emit currentTerminalChanged(focused ? focused->terminal() : nullptr);
            if (focused && !focused->programTitle().isEmpty())
                emit terminalTitleChanged(focused->programTitle());
        }
    });
    watch(session);
    // A tab opened while all tabs broadcast joins in. It gets a function rather than a list, so
    // tabs opened or closed later are taken into account whenever it is called.
    if (allTabs)
        tab->setBroadcastToAll([this] { return sessions(); });
    // The first tab becomes current inside this call, so onCurrentChanged() runs before the lines
    // below.
    const int index = QTabWidget::insertTab(position, tab, text);
    // Only possible once the tab is inserted: refreshTab() does nothing for a tab without an
    // index.
    refreshTab(tab);
    setCurrentIndex(index);
    marks->updateWatch();
    emit tabCountChanged(count());
    return tab;
}

// Turns a tab that holds only the first of `panes` into the whole layout. `panes` must not be
// empty; a `focusedPane` outside the list falls back to the first.
void SessionTabManager::arrangePanes(TerminalTab *tab, const WorkspaceState::Layout &layout,
                                     const QList<TerminalSession *> &panes, int focusedPane)
{
    // addTab() already watches the first pane. Watching it again would connect its signals twice.
    for (TerminalSession *session : panes.mid(1))
        watch(session);
    tab->arrange(layout, panes);
    tab->focusSession(panes.value(focusedPane, panes.first()));
    marks->updateWatch();
}

// Undoes watch(). The PaneDrop is an object of its own with its own connection, so cutting off the
// session alone would leave dropped files still reported.
void SessionTabManager::forget(TerminalSession *session)
{
    disconnect(session, nullptr, this, nullptr);
    if (auto *drop = session->findChild<PaneDrop *>(QString(), Qt::FindDirectChildrenOnly))
        disconnect(drop, nullptr, this, nullptr);
    marks->forget(session);
}

// Connects one pane to the manager. Call it once for a pane, and again only after forget(): the
// lambdas here cannot be recognised as already connected, so each would run twice. The handlers
// look up the pane's tab when the signal comes rather than keeping it from now.
void SessionTabManager::watch(TerminalSession *session)
{
    // The program has already ended, so the pane closes without a question.
    connect(session, &TerminalSession::finished, this, [this, session] { closePane(session); });
    connect(session, &TerminalSession::stateChanged, this, [this, session] {
        if (auto *tab = qobject_cast<TerminalTab *>(session->parent()))
            refreshTab(tab);
    });
    marks->watch(session);
    // A pane that was watched before still has its PaneDrop; it is used again rather than given a
    // second one.
    auto *drop = session->findChild<PaneDrop *>(QString(), Qt::FindDirectChildrenOnly);
    connect(drop ? drop : new PaneDrop(session), &PaneDrop::filesDropped, this,
            &SessionTabManager::filesDropped, Qt::UniqueConnection);
    connect(session, &TerminalSession::sshLinkActivated, this, [this](const QString &address) {
        SSHSession destination;
        QString reason;
        // An address that parses opens in a tab of its own, titled with the destination's display
        // name because the title is empty.
        if (parseSshAddress(address, &destination, &reason))
            openSshTab(destination, QString());
        else
            showPlainMessage(
                window(), QMessageBox::Warning, QStringLiteral("Kelvora"),
                QStringLiteral("\"%1\" is not an SSH address: %2.").arg(isolatedText(address), reason));
    });
    connect(session, &TerminalSession::programTitleChanged, this, [this, session](const QString &title) {
        auto *tab = qobject_cast<TerminalTab *>(session->parent());
        // A tab shows the title of its focused pane only, so a change in another pane has nothing
        // to update.
        if (!tab || tab->focusedSession() != session)
            return;
        refreshTab(tab);
        if (tab == currentWidget())
            emit terminalTitleChanged(title);
    });
}

// A name the user gave the tab wins over the focused pane's title. Empty when there is no terminal
// tab at `index`, which includes -1.
QString SessionTabManager::tabTitle(int index) const
{
    const TerminalTab *tab = tabAt(index);
    const TerminalSession *focused = tab ? tab->focusedSession() : nullptr;
    if (!focused)
        return QString();
    return tab->customTitle().isEmpty() ? focused->displayTitle() : tab->customTitle();
}

// Works out everything the tab bar and screen readers show of a tab from its present state. Call
// it after any change to the tab's panes, names, marks or broadcasting; calling it once too often
// does no harm.
void SessionTabManager::refreshTab(TerminalTab *tab)
{
    const int index = indexOf(tab);
    TerminalSession *focused = tab->focusedSession();
    if (index < 0 || !focused)
        return;
    // One failed pane marks the whole tab, even when another pane has the focus.
    bool failed = false;
    for (const TerminalSession *session : tab->sessions())
        failed = failed || session->isFailed();
    const QString title = tabTitle(index);
    const QString shown = TabLabel::text(title, tab->marks(), failed, tab->sendsInput());
    // The text is set only when it differs, which spares the bar a new layout at each call.
    if (tabText(index) != shown)
        setTabText(index, shown);
    // A screen reader names each terminal after its tab, as the tab bar does.
    // Which pane of several, and whether typing reaches them all, is said with it.
    const QList<TerminalSession *> panes = tab->sessions();
    for (int i = 0; i < panes.size(); ++i) {
        QString description;
        if (panes.size() > 1)
            description = QStringLiteral("Pane %1 of %2").arg(i + 1).arg(panes.size());
        QString input;
        if (panes.at(i)->isBroadcastExcluded())
            input = QStringLiteral("left out of input to all panes");
        else if (tab->sendsInput())
            input = QStringLiteral("input to all panes");
        // The second of three panes reads "Pane 2 of 3, input to all panes". A single pane has no
        // number, so the text stands alone and gets a capital: "Input to all panes".
        if (!input.isEmpty())
            description +=
                description.isEmpty() ? input.left(1).toUpper() + input.mid(1) : QStringLiteral(", ") + input;
        panes.at(i)->setAccessibleName(title, description);
    }
    if (index == currentIndex())
        announceCurrentName();
    // The colour is that of the focused pane's connection; a local pane passes an empty one.
    setTabIcon(index, TabLabel::colorMark(focused->isSsh() ? focused->sshSession().color : QString()));
    setTabToolTip(index, TabLabel::toolTip(title, focused->programTitle()));
}

// Only the focused pane is started anew, in a tab right after the source, even if the source holds
// several. An ssh copy keeps the title, as it names the same destination, while a local one gets
// the next free local title.
TerminalSession *SessionTabManager::duplicateTab(int index)
{
    const TerminalSession *source = sessionAt(index);
    if (!source)
        return nullptr;
    TerminalSession *added = starter->startLike(source);
    addTab(added, source->isSsh() ? source->userTitle() : nextLocalTitle(), index + 1);
    return added;
}

// An empty `title` takes the name away again, and tabTitle() goes back to the focused pane's.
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
    // The index is looked up again, because tabs may have moved or closed while the dialog was up.
    setCustomTitle(indexOf(tab), name);
}

// Starts a second session like the focused one and puts it beside it in the same tab. Null when
// there is no terminal tab to split.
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

// Brings the colour and theme of an edited connection to each open pane that uses it, in every
// tab, without reconnecting.
void SessionTabManager::setSessionLook(const SSHSession &edited)
{
    // An empty id would match every ssh pane that has none either, and recolour them all.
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
        // Done once the tab's panes are through, so the icon shows the new colour.
        if (tab)
            refreshTab(tab);
    }
}

void SessionTabManager::applyProfiles()
{
    for (TerminalSession *session : sessions())
        starter->applyProfile(session);
}

// Closes without asking; requestClosePane() is the one that asks. False when the session is not in
// a tab of this manager. The last pane takes its tab with it.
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
    // The pane that left may have been the failed one, and the numbers in "Pane 1 of 3" have
    // changed for the rest.
    refreshTab(tab);
    return true;
}

bool SessionTabManager::requestClosePane(TerminalSession *session)
{
    // The question runs an event loop, in which the pane may close by itself.
    const QPointer<TerminalSession> asked = session;
    auto *tab = session ? qobject_cast<TerminalTab *>(session->parent()) : nullptr;
    if (!tab || indexOf(tab) < 0)
        return false;
    const QString name = tabTitle(indexOf(tab));
    const QString closing = tab->sessions().size() > 1 ? QStringLiteral("Close this pane")
                                                       : QStringLiteral("Close \u201C%1\u201D").arg(name);
    // The order matters: `asked` is looked at only after the answer, when it is null if the pane
    // has gone in the meantime.
    return CloseConfirmation::mayClose(this, settings, closing,
                                       CloseConfirmation::running(name, {session})) &&
           asked && closePane(asked);
}

// A negative index means the current tab. False when the user declines or there is no such tab.
bool SessionTabManager::requestCloseTab(int index)
{
    if (index < 0)
        index = currentIndex();
    return requestCloseTabs({widget(index)}) > 0;
}

// Asks one question for all the pages together, then closes them, and returns how many were
// closed. It takes pages rather than indexes because each closed tab shifts those after it.
int SessionTabManager::requestCloseTabs(const QList<QWidget *> &pages)
{
    QList<QPointer<QWidget>> asked;
    QList<CloseConfirmation::Running> running;
    for (QWidget *page : pages) {
        // Pages that are null or no longer in a tab are left out, so they count neither in the
        // question nor in the result.
        if (!page || indexOf(page) < 0)
            continue;
        asked << page;
        if (auto *tab = qobject_cast<TerminalTab *>(page))
            running += CloseConfirmation::running(tabTitle(indexOf(page)), tab->sessions());
    }
    const QString closing = asked.size() == 1
                                ? QStringLiteral("Close \u201C%1\u201D").arg(tabTitle(indexOf(asked.first())))
                                : QStringLiteral("Close %1 tabs").arg(asked.size());
    // With nothing to close no question appears.
    if (asked.isEmpty() || !CloseConfirmation::mayClose(this, settings, closing, running))
        return 0;
    int closed = 0;
    for (const QPointer<QWidget> &page : asked) {
        // A page deleted while the question was up is null here. The index is looked up at each
        // turn, as the closes before it have moved the others.
        if (page && closeTab(indexOf(page)))
            ++closed;
    }
    return closed;
}

// Counts tabs, not programs: a tab with three busy panes adds 1.
int SessionTabManager::busyTabCount() const
{
    int busy = 0;
    for (int i = 0; i < count(); ++i) {
        if (const TerminalTab *tab = tabAt(i))
            busy += CloseConfirmation::busyCount(tab->sessions()) > 0 ? 1 : 0;
    }
    return busy;
}

QList<CloseConfirmation::Running> SessionTabManager::runningPrograms() const
{
    QList<CloseConfirmation::Running> running;
    for (int i = 0; i < count(); ++i) {
        if (const TerminalTab *tab = tabAt(i))
            running += CloseConfirmation::running(tabTitle(i), tab->sessions());
    }
    return running;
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

// Only a real change goes further, so listeners are not told the same state twice.
void SessionTabManager::setBroadcasting(int index, bool on)
{
    TerminalTab *tab = tabAt(index);
    if (!tab || tab->isBroadcasting() == on)
        return;
    tab->setBroadcasting(on);
    // On the tab as well, where it shows from every other tab (the tab bar colours its name).
    refreshTab(tab);
    // The signal speaks of the current tab alone; a background tab's state is announced by
    // onCurrentChanged() when it is picked.
    if (index == currentIndex())
        emit broadcastingChanged(on);
}

void SessionTabManager::setBroadcastingAllTabs(bool on)
{
    if (allTabs == on)
        return;
    // The flag is kept as well as passed on, since addTab() reads it for tabs opened later.
    allTabs = on;
    for (int i = 0; i < count(); ++i) {
        if (TerminalTab *tab = tabAt(i)) {
            if (on)
                tab->setBroadcastToAll([this] { return sessions(); });
            else
                tab->setBroadcastToAll({});
            refreshTab(tab);
        }
    }
    emit broadcastingAllTabsChanged(on);
}

// Does nothing for a session outside this manager's tabs. The signal carries no pane, so listeners
// have to ask for the state themselves.
void SessionTabManager::setBroadcastExcluded(TerminalSession *session, bool excluded)
{
    auto *tab = session ? qobject_cast<TerminalTab *>(session->parent()) : nullptr;
    if (!tab || indexOf(tab) < 0)
        return;
    tab->setBroadcastExcluded(session, excluded);
    refreshTab(tab);
    emit broadcastExclusionChanged();
}

// Opens one tab with a pane for each destination, up to the most a layout can hold; those beyond
// that are not started. Null for an empty list.
TerminalTab *SessionTabManager::openSshGrid(const QVector<SSHSession> &destinations, const QString &title)
{
    const QVector<SSHSession> shown = destinations.mid(0, WorkspaceState::maximumPanes);
    if (shown.isEmpty())
        return nullptr;
    QList<TerminalSession *> panes;
    for (const SSHSession &destination : shown) {
        TerminalSession *session = starter->startSsh(destination);
        // Each pane keeps its destination's name, while the tab as a whole goes by `title`.
        session->setUserTitle(destination.displayName());
        panes << session;
    }
    TerminalTab *tab = addTab(panes.first(), panes.first()->userTitle());
    setCustomTitle(indexOf(tab), title);
    // The grid depends only on how many panes there are, so default ones are passed to it. A
    // single pane already fills its tab.
    if (panes.size() > 1)
        arrangePanes(tab, paneGrid(QVector<WorkspaceState::Pane>(panes.size())), panes, 0);
    return tab;
}

// Closes at once, without a question; the request functions ask first and then come here. A
// negative index means the current tab.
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
    // removeTab() only takes the page out and does not delete it. The deletion is put off because
    // this may be running inside a signal of one of the page's own sessions, as when finished()
    // leads through closePane() to here.
    removeTab(index);
    page->deleteLater();
    emit tabCountChanged(count());
    // With no tab left the name is empty, and that is what listeners are told.
    if (count() == 0)
        announceCurrentName();
    return true;
}

// Both loops run downwards so that a close never shifts a tab still to come. With index 2 of five
// tabs, 4 and 3 go first, then 1 and 0. Nothing is asked.
void SessionTabManager::closeOtherTabs(int index)
{
    for (int i = count() - 1; i > index; --i)
        closeTab(i);
    for (int i = index - 1; i >= 0; --i)
        closeTab(i);
}

int SessionTabManager::requestCloseOtherTabs(int index)
{
    // The kept tab is remembered by its page, and an index without one closes nothing.
    QWidget *kept = widget(index);
    if (!kept)
        return 0;
    QList<QWidget *> others;
    for (int i = count() - 1; i >= 0; --i) {
        if (widget(i) != kept)
            others << widget(i);
    }
    return requestCloseTabs(others);
}

void SessionTabManager::copyWorkingDirectory(int index)
{
    const TerminalSession *session = sessionAt(index);
    // ssh's own folder is on this machine, which is not where the user works.
    const QString dir = !session           ? QString()
                        : session->isSsh() ? session->remoteFolder()
                                           : session->workingDirectory();
    // When the folder is not known, the clipboard keeps what it had.
    if (!dir.isEmpty())
        QApplication::clipboard()->setText(dir, QClipboard::Clipboard);
}

// Asks nothing. The first tab is closed again and again, as the rest move down to index 0.
void SessionTabManager::closeAllTabs()
{
    while (count() > 0)
        closeTab(0);
}

void SessionTabManager::setMarkColors(const TabMarkStyle::Colors &colors)
{
    static_cast<TerminalTabBar *>(tabBar())->setMarkColors(colors);
}

// Null for an index out of range and for a page that is not a terminal tab, so callers must test
// the result.
TerminalTab *SessionTabManager::tabAt(int index) const
{
    return qobject_cast<TerminalTab *>(widget(index));
}

// The focused pane stands for its tab, so whatever acts on a tab by index acts on that pane.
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

// Lists the tabs from first to last and each tab's panes in the tab's own order. Made anew at
// every call, so it can be walked while tabs change.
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

// Also runs with -1 once the last tab is gone; listeners then get a null terminal, no broadcasting
// and an empty name.
void SessionTabManager::onCurrentChanged(int index)
{
    // Visiting a tab is seeing what it marked.
    if (TerminalTab *tab = tabAt(index))
        marks->visit(tab);
    marks->updateWatch();
    TerminalSession *session = sessionAt(index);
    emit currentTerminalChanged(session ? session->terminal() : nullptr);
    emit broadcastingChanged(isBroadcasting(index));
    announceCurrentName();
    // Arrows on the focused tab bar only pick a tab; Enter takes the focus to it.
    if (session && !choosingFromTabBar)
        session->terminal()->setFocus(Qt::OtherFocusReason);
}

void SessionTabManager::announceCurrentName()
{
    emit currentTabNameChanged(tabTitle(currentIndex()));
}

bool SessionTabManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabBar() && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        QTermWidget *term = currentTerminal();
        if ((press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter ||
             press->key() == Qt::Key_Escape) &&
            term) {
            // Enter and Escape both lead back to the terminal. Without a terminal they fall
            // through to the tab bar.
            term->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Stays -1 unless the key picks a tab, and the event then goes on to the base class.
        int target = -1;
        // In a right-to-left layout the next tab lies to the left, so the arrows change places.
        const bool forward = press->key() == (isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
        const bool back = press->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
        // The ends hold rather than wrap round: on the last of three tabs, Right gives qBound(0,
        // 3, 2) = 2. The key is still used up.
        if (press->modifiers() == Qt::NoModifier && (forward || back))
            target = qBound(0, currentIndex() + (forward ? 1 : -1), count() - 1);
        else if (press->modifiers() == Qt::NoModifier && press->key() == Qt::Key_Home)
            target = 0;
        else if (press->modifiers() == Qt::NoModifier && press->key() == Qt::Key_End)
            target = count() - 1;
        if (target >= 0) {
            // setCurrentIndex() runs onCurrentChanged() before it returns, so the flag is up just
            // while that decides whether to move the focus. Without it the first arrow would throw
            // the user into the terminal.
            choosingFromTabBar = true;
            setCurrentIndex(target);
            choosingFromTabBar = false;
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

// Tells of the focused pane alone, unlike the tab's label, which shows a failure in any of its
// panes.
bool SessionTabManager::isFailed(int index) const
{
    const TerminalSession *session = sessionAt(index);
    return session && session->isFailed();
}

bool SessionTabManager::reconnect(int index)
{
    return reconnect(sessionAt(index));
}

// Only ssh panes can reconnect; a local or null one gives false, as does a declined question. The
// pane is held in a QPointer and tested again after the question, since it may be gone by then.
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
