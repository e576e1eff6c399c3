// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminalcommands.h"

#include <QTabBar>

#include <qtermwidget.h>

#include "settings/settings.h"
#include "terminal/sessiontabmanager.h"
#include "terminal/terminalsession.h"

// Turns terminal commands into calls on the tab manager or on the current terminal session. The
// current session or tab is looked up afresh in each call and not kept here, so a command follows
// whatever is current when it runs. Pane, tab and broadcast commands are mostly handed straight to
// the tab manager, while zoom and logging also use the settings. The key filter calls some of
// these methods too, and asks fullScreenProgram before claiming certain Ctrl keys.
TerminalCommands::TerminalCommands(Settings *settings, SessionTabManager *tabs, QObject *parent)
    : QObject(parent), settings(settings), tabs(tabs)
{
}

void TerminalCommands::newTab()
{
    tabs->newTerminalTab(QString(), QString());
}

void TerminalCommands::closeTab()
{
    tabs->requestCloseTab(-1);
}

// Takes only QTermWidget members without arguments or result; commands that the session itself
// implements, such as paste and find, look it up on their own.
void TerminalCommands::onCurrent(void (QTermWidget::*command)())
{
    if (TerminalSession *session = tabs->currentSession())
        (session->terminal()->*command)();
}

void TerminalCommands::copy()
{
    onCurrent(&QTermWidget::copyClipboard);
}

void TerminalCommands::paste()
{
    if (TerminalSession *session = tabs->currentSession())
        session->paste();
}

bool TerminalCommands::fullScreenProgram() const
{
    const TerminalSession *session = tabs->currentSession();
    // False without a terminal, so the key filter then treats its Ctrl keys as the window's.
    return session && session->usesAlternateScreen();
}

void TerminalCommands::find()
{
    if (TerminalSession *session = tabs->currentSession())
        session->toggleFindBar();
}

void TerminalCommands::clear()
{
    onCurrent(&QTermWidget::clear);
}

void TerminalCommands::zoomIn()
{
    zoomBy(1);
}

void TerminalCommands::zoomOut()
{
    zoomBy(-1);
}

void TerminalCommands::zoomBy(int steps)
{
    TerminalSession *session = tabs->currentSession();
    if (!session)
        return;
    session->setZoom(session->zoom() + steps);
    // Reads the level back from the session instead of storing the computed sum, so the setting
    // matches what the session holds after the change.
    settings->setValue(SettingKeys::zoomLevel, session->zoom());
}

void TerminalCommands::zoomReset()
{
    // Unlike zoomBy, this reaches every session, and the setting is written even when there are
    // none.
    for (TerminalSession *session : tabs->sessions())
        session->setZoom(0);
    settings->setValue(SettingKeys::zoomLevel, 0);
}

void TerminalCommands::nextTab()
{
    stepTab(1);
}

void TerminalCommands::prevTab()
{
    stepTab(-1);
}

void TerminalCommands::splitRight()
{
    tabs->splitCurrent(Qt::Horizontal);
}

void TerminalCommands::splitDown()
{
    tabs->splitCurrent(Qt::Vertical);
}

void TerminalCommands::closePane()
{
    tabs->requestClosePane(tabs->currentSession());
}

void TerminalCommands::focusPaneLeft()
{
    tabs->focusNeighbour(TerminalTab::Direction::Left);
}

void TerminalCommands::focusPaneRight()
{
    tabs->focusNeighbour(TerminalTab::Direction::Right);
}

void TerminalCommands::focusPaneUp()
{
    tabs->focusNeighbour(TerminalTab::Direction::Up);
}

void TerminalCommands::focusPaneDown()
{
    tabs->focusNeighbour(TerminalTab::Direction::Down);
}

void TerminalCommands::setBroadcasting(bool on)
{
    tabs->setBroadcasting(tabs->currentIndex(), on);
}

void TerminalCommands::setBroadcastingAllTabs(bool on)
{
    tabs->setBroadcastingAllTabs(on);
}

void TerminalCommands::setBroadcastExcluded(bool excluded)
{
    tabs->setBroadcastExcluded(tabs->currentSession(), excluded);
}

bool TerminalCommands::isBroadcastExcluded() const
{
    const TerminalSession *session = tabs->currentSession();
    return session && session->isBroadcastExcluded();
}

void TerminalCommands::stepTab(int step)
{
    const int count = tabs->count();
    // Adding count keeps the left side of % from going negative: with 3 tabs, stepping back from 0
    // gives (0 - 1 + 3) % 3 = 2, and forward from 2 gives 6 % 3 = 0. The check above prevents a
    // division by zero.
    if (count > 0)
        tabs->setCurrentIndex((tabs->currentIndex() + step + count) % count);
}

void TerminalCommands::goToTab(int index)
{
    const int count = tabs->count();
    // Without tabs this leaves -1, which the range check below rejects.
    if (index < 0)
        index = count - 1;
    if (index >= 0 && index < count)
        tabs->setCurrentIndex(index);
}

void TerminalCommands::moveTabLeft()
{
    moveTab(-1);
}

void TerminalCommands::moveTabRight()
{
    moveTab(1);
}

void TerminalCommands::moveTab(int step)
{
    // There is no wrapping as in stepTab: with 3 tabs, moving right from 2 gives 3 and is dropped.
    const int from = tabs->currentIndex();
    const int to = from + step;
    // The tab bar moves the page with the tab, so tab order and terminal order stay one.
    if (from >= 0 && to >= 0 && to < tabs->count())
        tabs->tabBar()->moveTab(from, to);
}

void TerminalCommands::renameTab()
{
    if (tabs->currentIndex() >= 0)
        tabs->renameTab(tabs->currentIndex());
}

void TerminalCommands::duplicateTab()
{
    tabs->duplicateTab(tabs->currentIndex());
}

void TerminalCommands::closeOtherTabs()
{
    tabs->requestCloseOtherTabs(tabs->currentIndex());
}

void TerminalCommands::reconnect()
{
    tabs->reconnect(tabs->currentSession());
}

void TerminalCommands::copyWorkingDirectory()
{
    tabs->copyWorkingDirectory(tabs->currentIndex());
}

void TerminalCommands::toggleLogging()
{
    TerminalSession *session = tabs->currentSession();
    if (!session)
        return;
    // The session's own state decides the direction, the same state currentLogging reports; the
    // time stamp setting is read only when a log starts.
    if (session->isLogging())
        session->stopLogging();
    else
        session->startLogging(settings->value(SettingKeys::logTimeStamps));
}

bool TerminalCommands::currentLogging() const
{
    const TerminalSession *session = tabs->currentSession();
    return session && session->isLogging();
}
