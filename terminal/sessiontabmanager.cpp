// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "sessiontabmanager.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QUrl>

#include <qtermwidget.h>

#include "settings/plaintext.h"
#include "settings/settings.h"
#include "terminal/programguard.h"
#include "terminal/terminalsetup.h"

namespace {

// Per-terminal state, kept on the widget so it goes with it.
const char tokenProperty[] = "guardToken";
const char sshProperty[] = "guardSsh";
const char startedProperty[] = "guardStarted";
const char failedProperty[] = "guardFailed";
const char titleProperty[] = "baseTitle";
const char shelvedBarProperty[] = "shelvedFindBar";

// A local program that fails later than this was used, and its tab closes as usual; one that
// fails sooner never ran properly, and its tab stays to say why.
constexpr qint64 earlyFailureMs = 1000;

qint64 monotonicMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

const QString failedMark = QStringLiteral("\u26A0 ");

} // namespace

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
    // The terminal builds its find bar, eight widgets, hidden until Find. Inside the window
    // each would take the style sheet's per-widget data when the tab is first shown, about a
    // tenth of a tab's memory, for a bar most tabs never open. Until toggleFindBar() brings it
    // back, it waits outside the window, hidden and never shown, where the sheet cannot reach.
    if (auto *bar = terminal->findChild<QWidget *>(QStringLiteral("SearchBar"), Qt::FindDirectChildrenOnly)) {
        bar->setParent(nullptr);
        terminal->setProperty(shelvedBarProperty, QVariant::fromValue<QObject *>(bar));
        // Goes with its terminal, once the terminal is gone (so it never points at a deleted
        // bar). A bar brought back is the terminal's child and goes before.
        connect(terminal, &QObject::destroyed, bar, [bar] { delete bar; });
    }
    configureTerminal(terminal);
    return terminal;
}

void SessionTabManager::toggleFindBar(QTermWidget *terminal)
{
    if (auto *bar = qobject_cast<QWidget *>(terminal->property(shelvedBarProperty).value<QObject *>())) {
        terminal->setProperty(shelvedBarProperty, QVariant());
        // Back below the screen, where the terminal put it.
        bar->setParent(terminal);
        if (auto *column = qobject_cast<QBoxLayout *>(terminal->layout()))
            column->addWidget(bar);
    }
    terminal->toggleShowSearchBar();
}

QTermWidget *SessionTabManager::newTerminalTab(const QString &shell, const QString &workingDirectory)
{
    QTermWidget *terminal = createTerminal();
    if (!workingDirectory.isEmpty())
        terminal->setWorkingDirectory(workingDirectory);
    const QString token = ProgramGuard::newToken();
    startGuarded(terminal, false, token,
                 ProgramGuard::localArguments(token, shell.isEmpty() ? settings->shellProgram() : shell));
    ++counter;
    addTerminalTab(terminal, QStringLiteral("Term %1").arg(counter));
    return terminal;
}

void SessionTabManager::startGuarded(QTermWidget *terminal, bool ssh, const QString &token,
                                     const QStringList &guardArgs)
{
    terminal->setProperty(tokenProperty, token);
    terminal->setProperty(sshProperty, ssh);
    terminal->setProperty(startedProperty, monotonicMs());
    connect(terminal, &QTermWidget::profileChanged, this, &SessionTabManager::onGuardReport);
    const QStringList command = terminalCommand(QStringLiteral("/bin/sh"), guardArgs);
    terminal->setShellProgram(command.first());
    terminal->setArgs(command.mid(1));
    terminal->startShellProgram();
}

void SessionTabManager::addTerminalTab(QTermWidget *terminal, const QString &text)
{
    terminal->setProperty(titleProperty, text);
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

QList<QTermWidget *> SessionTabManager::terminals() const
{
    QList<QTermWidget *> list;
    for (int i = 0; i < count(); ++i) {
        if (auto *terminal = qobject_cast<QTermWidget *>(widget(i)))
            list << terminal;
    }
    return list;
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

void SessionTabManager::onGuardReport(const QString &text)
{
    auto *terminal = qobject_cast<QTermWidget *>(sender());
    if (!terminal)
        return;
    const ProgramGuard::Report report =
        ProgramGuard::parseReport(text, terminal->property(tokenProperty).toString());
    if (report.kind == ProgramGuard::Report::Retrying) {
        setFailed(terminal, false);
    } else if (report.kind == ProgramGuard::Report::Ended) {
        const bool ssh = terminal->property(sshProperty).toBool();
        const qint64 ran = monotonicMs() - terminal->property(startedProperty).toLongLong();
        // A shell that was used and then left with a failing last command closes as always.
        if (!ssh && ran >= earlyFailureMs) {
            const int index = indexOf(terminal);
            if (index >= 0)
                closeTab(index);
            return;
        }
        setFailed(terminal, true);
    }
}

void SessionTabManager::setFailed(QTermWidget *terminal, bool failed)
{
    terminal->setProperty(failedProperty, failed);
    const int index = indexOf(terminal);
    if (index < 0)
        return;
    const QString title = terminal->property(titleProperty).toString();
    setTabText(index, failed ? failedMark + title : title);
}

bool SessionTabManager::isFailed(int index) const
{
    const QWidget *page = widget(index);
    return page && page->property(failedProperty).toBool();
}

bool SessionTabManager::reconnect(int index)
{
    auto *terminal = qobject_cast<QTermWidget *>(widget(index));
    if (!terminal || !isFailed(index) || !terminal->property(sshProperty).toBool())
        return false;
    // The guard waits for a line; any line runs the same ssh vector again.
    terminal->sendText(QStringLiteral("\r"));
    return true;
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
    // The title comes from whatever runs in the terminal, possibly a remote program. A tooltip
    // that looks like markup would be rendered as such; this one shows the characters as sent.
    setTabToolTip(index, plainToolTip(title));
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

    QMenu menu(this);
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
    if (isFailed(index) && page->property(sshProperty).toBool()) {
        menu.addAction(QStringLiteral("Reconnect"), this, [this, pageIndex] {
            const int i = pageIndex();
            if (i >= 0)
                reconnect(i);
        });
    }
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
            const QString dir = ProgramGuard::workingDirectory(term);
            if (!dir.isEmpty())
                QApplication::clipboard()->setText(dir, QClipboard::Clipboard);
        });
    }
    menu.exec(tabBar()->mapToGlobal(pos));
}
