// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QIcon>
#include <QString>

#include "terminal/terminaltab.h"

class QWidget;
class TerminalSession;

// How a tab shows its name: cut to a sensible length, after the marks of a failed or
// broadcasting pane and of what happened while it was in the background, with a dot of its
// session's colour and a tooltip with the whole name.
namespace TabLabel {

// The marks, each a glyph and a space, in the order they stand: broadcast, failed, bell, activity.
extern const QString broadcastMark;
extern const QString failedMark;
extern const QString bellMark;
extern const QString activityMark;

// The tab bar's text for the name `title` (marks first, a lone "&" kept as written).
QString text(const QString &title, TerminalTab::Marks marks, bool failed, bool broadcasting);

// "Term N" with the lowest N none of the local sessions is named by.
QString nextLocalTitle(const QList<TerminalSession *> &sessions);

// The whole name and, when it says something else, the title the program set; as plain text.
QString toolTip(const QString &title, const QString &programTitle);

// Asks the user for a tab's name, offering `name`; false when the user cancelled, else the name
// given, trimmed, is in `name` (empty: the tab is named by what runs in it).
bool askName(QWidget *parent, QString *name);

// The window's title while the tab named `name` is current (empty: no tab).
QString windowTitle(const QString &name);

// A dot of the colour; no icon for no (or no valid) colour.
QIcon colorMark(const QString &color);

} // namespace TabLabel
