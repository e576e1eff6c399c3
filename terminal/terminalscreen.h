// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QPoint>
#include <QStringList>

class QTermWidget;

// What a terminal's screen shows, read through the widget's own calls: its lines as plain
// text and where its cursor stands. The widget gives its text only as a selection, so a reading
// selects each line in turn and puts the user's selection back before it returns; nothing is
// painted in between.
namespace TerminalScreen {

// The screen's lines, top to bottom, without the spaces that end them.
QStringList lines(QTermWidget *terminal);

// The cursor as column (x) and line (y) of the screen, from 0.
QPoint cursor(QTermWidget *terminal);

// The screen as one text, its lines joined by "\n", each at least as long as the cursor
// needs on its line; and the cursor's offset in it.
QString text(QTermWidget *terminal, int *cursorOffset = nullptr);

} // namespace TerminalScreen
