// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

#include <qtermwidget.h>

// Keeps the terminal library's debug lines off standard error: one for every terminal whose
// font is not fixed-pitch, more for every search. They go through the plain debug channel,
// which nothing of ours uses; warnings, ours and the libraries', still reach standard error.
// QT_LOGGING_RULES="default.debug=true" brings the lines back.
void quietTerminalLibrary();

// "underline" and "bar" give their shapes; any other text (exact case) the block cursor.
QTermWidget::KeyboardCursorShape cursorShapeForStyle(const QString &style);

// The child environment built from an inherited one: TERM, COLORTERM and CLAUDECODE replaced
// or dropped, LANG added when missing, and a running ssh-agent's socket when none is set.
QStringList terminalEnvironment(const QStringList &inherited,
                                const QString &agentSearchDir = QStringLiteral("/tmp"));

// The command line, program first, that starts `program` with `args` as a terminal's process.
// The terminal library starts its child from this process's own environment with the list
// from terminalEnvironment() laid over it, so a variable the list leaves out would still
// reach the child; the command removes those before `program` starts (through env(1)).
QStringList terminalCommand(const QString &program, const QStringList &args);

// The first `searchDir`/ssh-*/agent.* entry owned by the real user; empty when there is none.
QString findSshAgentSocket(const QString &searchDir = QStringLiteral("/tmp"));
