// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QAction;
class QTermWidget;
class Settings;
class TerminalCommands;

// The keys and clicks the window handles on a focused terminal: plain Ctrl+C with a selection,
// Ctrl+V (both as Preferences say), the context menu (a right click, the Menu key, Shift+F10),
// and Alt+letter (and F10, when the user chose so) kept for the program.
class TerminalKeyFilter : public QObject
{
    Q_OBJECT
public:
    TerminalKeyFilter(Settings *settings, TerminalCommands *commands, QObject *parent);

    // A key the filter handles differently from the terminal, as Keyboard Shortcuts lists it.
    struct Key
    {
        QString keys;
        QString description;
    };
    // Built from the table the filter itself works from, so the list cannot drift from it.
    static QVector<Key> keys();

    // The terminal that became current: filtered from now on, and the one whose selection counts.
    void watch(QTermWidget *terminal);
    // Entries of the terminal's menu after its own (the pane's files up and down).
    void setPaneActions(const QList<QAction *> &actions) { paneActions = actions; }
    // Whether the current terminal last announced selected text.
    bool hasSelection() const { return announced; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool selectionPresent() const;
    // Runs the command bound to the key; false when the key goes on to the terminal after all.
    bool runBinding(int command);
    // Drops the current terminal's selection.
    void clearSelection();
    QPoint cursorPoint() const;
    void showContextMenu(const QPoint &globalPos);

    Settings *settings;
    TerminalCommands *commands;
    QPointer<QTermWidget> current;
    QMetaObject::Connection selection;
    bool announced = false;
    QList<QAction *> paneActions;
};
