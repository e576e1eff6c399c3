// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QColor>
#include <QString>

class QTermWidget;
class QWidget;

// Registers the colour schemes copied beside the built program, as start-up does for it.
void registerBuiltColorSchemes();

// The widget inside a terminal that paints the screen and receives keys and mouse clicks.
QWidget *terminalDisplay(QTermWidget *terminal);

// The colour painted in the terminal's top-left margin, i.e. its scheme's background.
QColor terminalBackground(QTermWidget *terminal);

// The terminal's history and screen as plain text, one line per row.
QString terminalText(QTermWidget *terminal);

// Writes an executable shell script (with a #!/bin/sh line) and returns its path.
QString writeScript(const QString &path, const QByteArray &body);
