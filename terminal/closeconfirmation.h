// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QList>
#include <QString>

class QWidget;
class Settings;
class TerminalSession;

// The question asked before terminals close while programs still run in them (see
// TerminalSession::isBusy): one text for the window, its tabs and its panes.
namespace CloseConfirmation {

// "There are N active terminal(s). Close anyway?"
QString question(int running);

// How many of the sessions are busy.
int busyCount(const QList<TerminalSession *> &sessions);

// True when the sessions may close: none is busy, the user turned the question off, or the
// user answered Yes to it (titled "Confirm Close").
bool mayClose(QWidget *parent, const Settings *settings, const QList<TerminalSession *> &sessions);

// True when the window may close with its tabs, `busyTabs` of which run something: none, the
// user turned the question off, or the user answered Yes to it (titled "Confirm Exit").
bool mayCloseWindow(QWidget *window, const Settings *settings, int busyTabs);
// Answers Yes to the "Confirm Exit" question open over `window`, if any: the session is ending,
// nobody is there to answer. False when none is open.
bool answerWindowQuestion(QWidget *window);

// True when the SSH session's connection may be ended to connect again: it is not up, the user
// turned the question off, or the user answered Yes (titled "Reconnect").
bool mayReconnect(QWidget *parent, const Settings *settings, const TerminalSession *session);

} // namespace CloseConfirmation
