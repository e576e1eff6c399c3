// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QTermWidget;
class TerminalCommands;

// The keys and clicks the window handles on a focused terminal: plain Ctrl+C with a selection,
// Ctrl+V, the context menu, and Alt+letter kept for the shell.
class TerminalKeyFilter : public QObject
{
    Q_OBJECT
public:
    TerminalKeyFilter(TerminalCommands *commands, QObject *parent);

    // The terminal that became current: filtered from now on, and the one whose selection counts.
    void watch(QTermWidget *terminal);
    // Whether the current terminal last announced selected text.
    bool hasSelection() const { return announced; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool selectionPresent() const;
    void showContextMenu(const QPoint &globalPos);

    TerminalCommands *commands;
    QPointer<QTermWidget> current;
    QMetaObject::Connection selection;
    bool announced = false;
};
