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

} // namespace CloseConfirmation
