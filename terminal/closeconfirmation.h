// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QList>
#include <QString>

class QWidget;
class Settings;
class TerminalSession;

// The question asked before terminals close while programs still run in them (see
// TerminalSession::isBusy): it names the tabs and what would be stopped in them.
namespace CloseConfirmation {

// A program closing would stop, and the name of the tab it runs in.
struct Running
{
    QString tab;
    QString program;
};

// What the busy ones of the sessions of the tab named `tab` run.
QList<Running> running(const QString &tab, const QList<TerminalSession *> &sessions);

// "<closing>? ssh to web1 is still running." for one tab (" in “tab”" added where `closing`
// does not name it), or "<closing>? Still running:" with a short list of tabs and programs.
QString question(const QString &closing, const QList<Running> &running);

// How many of the sessions are busy.
int busyCount(const QList<TerminalSession *> &sessions);

// True when the pane, tab or tabs described by `closing` ("Close “web1”") may close: nothing
// runs, the user turned the question off, or the user answered Close (titled "Confirm Close").
bool mayClose(QWidget *parent, const Settings *settings, const QString &closing,
              const QList<Running> &running);

// True when the window may close with its tabs: nothing runs in them, the user turned the
// question off, or the user answered Close (titled "Confirm Exit").
bool mayCloseWindow(QWidget *window, const Settings *settings, const QList<Running> &running);
// Answers Close to the "Confirm Exit" question open over `window`, if any: the session is
// ending, nobody is there to answer. False when none is open.
bool answerWindowQuestion(QWidget *window);

// True when the SSH session's connection may be ended to connect again: it is not up, the user
// turned the question off, or the user answered Yes (titled "Reconnect").
bool mayReconnect(QWidget *parent, const Settings *settings, const TerminalSession *session);

} // namespace CloseConfirmation
