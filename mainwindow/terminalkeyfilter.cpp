// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminalkeyfilter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <qtermwidget.h>

#include "mainwindow/terminalcommands.h"

namespace {

enum Command { CopySelection, Paste };

// The plain Ctrl keys taken over from the focused terminal.
const struct Binding
{
    int key;
    Command command;
    const char *description;
} bindings[] = {
    {Qt::Key_C, CopySelection, "Copy the selection; without one, interrupt the program as usual"},
    {Qt::Key_V, Paste, "Paste"},
};

bool isShellAltKey(const QKeyEvent *key)
{
    return key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
}

} // namespace

TerminalKeyFilter::TerminalKeyFilter(TerminalCommands *commands, QObject *parent)
    : QObject(parent), commands(commands)
{
}

void TerminalKeyFilter::watch(QTermWidget *terminal)
{
    // Only the current terminal's announcements count: one connection, moved along.
    disconnect(selection);
    announced = false;
    current = terminal;
    if (!terminal)
        return;
    selection = connect(terminal, &QTermWidget::copyAvailable, this,
                        [this](bool available) { announced = available; });
    // Keys and clicks land on the terminal's inner display (its focus proxy), not on the
    // terminal object, so the filter watches both. Installing twice keeps one entry.
    terminal->installEventFilter(this);
    if (QWidget *display = terminal->focusProxy())
        display->installEventFilter(this);
}

// The terminal library does not announce selections made with the mouse through
// copyAvailable, so the current terminal's selected text counts as well.
bool TerminalKeyFilter::selectionPresent() const
{
    return announced || (current && !current->selectedText(true).isEmpty());
}

bool TerminalKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt+letter belongs to the shell (forward-word, transpose...) while a terminal has
        // focus; the menus stay one F10 away, and keep their access keys everywhere else.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isShellAltKey(key)) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier) {
            for (const Binding &binding : bindings) {
                if (key->key() == binding.key)
                    return runBinding(binding.command);
            }
        }
    } else if (event->type() == QEvent::ContextMenu && current) {
        showContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TerminalKeyFilter::runBinding(int command)
{
    switch (Command(command)) {
    case CopySelection:
        if (!selectionPresent())
            return false;
        commands->copy();
        return true;
    case Paste:
        commands->paste();
        return true;
    }
    return false;
}

QVector<TerminalKeyFilter::Key> TerminalKeyFilter::keys()
{
    QVector<Key> keys;
    for (const Binding &binding : bindings) {
        keys.append({QKeySequence(int(Qt::CTRL) | binding.key).toString(QKeySequence::NativeText),
                     QString::fromUtf8(binding.description)});
    }
    keys.append(
        {QStringLiteral("Alt+A \u2026 Alt+Z"),
         QStringLiteral("Go to the shell (word moves and edits), not to the menus; F10 opens the menus")});
    keys.append(
        {QStringLiteral("Right click"), QStringLiteral("The terminal's menu: Copy, Paste, Clear, Find")});
    return keys;
}

void TerminalKeyFilter::showContextMenu(const QPoint &globalPos)
{
    const QPointer<QTermWidget> target = current;
    QMenu menu(current->window());
    menu.setObjectName(QStringLiteral("terminalContextMenu"));
    QAction *copy = menu.addAction(QStringLiteral("Copy"), commands, &TerminalCommands::copy);
    copy->setObjectName(QStringLiteral("copyMenuAction"));
    copy->setEnabled(!current->selectedText(true).isEmpty());
    menu.addAction(QStringLiteral("Paste"), commands, &TerminalCommands::paste)
        ->setObjectName(QStringLiteral("pasteMenuAction"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Clear"), this,
                   [target] {
                       if (target)
                           target->clear();
                   })
        ->setObjectName(QStringLiteral("clearMenuAction"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Find"), commands, &TerminalCommands::find)
        ->setObjectName(QStringLiteral("findMenuAction"));
    menu.exec(globalPos);
}
