// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

#include <qtermwidget.h>

class QFont;
class Settings;

// "underline" and "bar" give their shapes; any other text (exact case) the block cursor.
QTermWidget::KeyboardCursorShape cursorShapeForStyle(const QString &style);

// The font, scrollback, padding and cursor settings as they stand now, applied to a terminal.
// Used for new terminals and again whenever one of those settings changes.
void applyTerminalAppearance(QTermWidget *terminal, const Settings *settings);

// The child environment built from an inherited one: TERM, COLORTERM and CLAUDECODE replaced
// or dropped, LANG added when missing, and a running ssh-agent's socket when none is set.
QStringList terminalEnvironment(const QStringList &inherited,
                                const QString &agentSearchDir = QStringLiteral("/tmp"));

// The first `searchDir`/ssh-*/agent.* entry owned by the real user; empty when there is none.
QString findSshAgentSocket(const QString &searchDir = QStringLiteral("/tmp"));
