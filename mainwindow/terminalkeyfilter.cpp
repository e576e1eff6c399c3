// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminalkeyfilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include <qtermwidget.h>

#include "mainwindow/terminalcommands.h"
#include "settings/settings.h"

namespace {

enum Command { CopySelection, Paste };

// The plain Ctrl keys taken over from the focused terminal.
const struct Binding
{
    int key;
    Command command;
    const char *description;
} bindings[] = {
    {Qt::Key_C, CopySelection,
     "Copy the selection and drop it; without one, interrupt the program as usual (in a full-screen "
     "program such as vim or less, and with \"Ctrl+C and Ctrl+V copy and paste\" off in Preferences: "
     "always the program's; Ctrl+Shift+C copies)"},
    {Qt::Key_V, Paste,
     "Paste (in a full-screen program such as vim or less, and with \"Ctrl+C and Ctrl+V copy and "
     "paste\" off in Preferences: goes to the program; Ctrl+Shift+V pastes)"},
};

bool isShellAltKey(const QKeyEvent *key)
{
    return key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
}

// The plain Ctrl keys of the zoom alternatives: a full-screen program may read them.
bool isZoomKey(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const int k = key->key();
    return modifiers == Qt::ControlModifier &&
           (k == Qt::Key_Equal || k == Qt::Key_Plus || k == Qt::Key_Minus || k == Qt::Key_0);
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

// Shift with a paging key scrolls the history: looking back is not typing, so the selection stays.
bool isScrollKey(const QKeyEvent *key)
{
    static const int scrolling[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
                                    Qt::Key_End,    Qt::Key_Up,       Qt::Key_Down};
    if (key->modifiers() != Qt::ShiftModifier)
        return false;
    for (int each : scrolling) {
        if (key->key() == each)
            return true;
    }
    return false;
}

// The keyboard's way to the context menu: the Menu key, and Shift+F10 while F10 belongs to the
// window (with F10 given to the programs, Shift+F10 is theirs too).
bool isMenuKey(const QKeyEvent *key, bool f10OpensMenu)
{
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
           (f10OpensMenu && key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

} // namespace

TerminalKeyFilter::TerminalKeyFilter(Settings *settings, TerminalCommands *commands, QObject *parent)
    : QObject(parent), settings(settings), commands(commands)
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
        // F10 too, when the user gave it to the programs that quit with it.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool programF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier &&
                                !settings->value(SettingKeys::f10OpensMenu);
        // The zoom alternatives are the window's only at a prompt.
        if (isShellAltKey(key) || programF10 || isMenuKey(key, settings->value(SettingKeys::f10OpensMenu)) ||
            (isZoomKey(key) && commands->fullScreenProgram())) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (current && isMenuKey(key, settings->value(SettingKeys::f10OpensMenu))) {
            showContextMenu(cursorPoint());
            return true;
        }
        // A full-screen program (vim's visual block, less) reads plain Ctrl+C and Ctrl+V itself.
        if (key->modifiers() == Qt::ControlModifier && settings->value(SettingKeys::ctrlCopyPaste) &&
            !commands->fullScreenProgram()) {
            for (const Binding &binding : bindings) {
                if (key->key() == binding.key && runBinding(binding.command))
                    return true;
            }
        }
        // Typing makes an old selection stale; dropping it also frees Ctrl+C to interrupt.
        if (!isModifierKey(key->key()) && !isScrollKey(key) && selectionPresent())
            clearSelection();
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() == Qt::ControlModifier && wheel->angleDelta().y() != 0) {
            wheel->angleDelta().y() > 0 ? commands->zoomIn() : commands->zoomOut();
            return true;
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
        // Copied once is enough: the next Ctrl+C reaches a runaway program.
        clearSelection();
        return true;
    case Paste:
        commands->paste();
        return true;
    }
    return false;
}

// The library offers no call to drop a selection; a Shift+click does it without the click
// reaching a program that reads the mouse, wherever it lands.
void TerminalKeyFilter::clearSelection()
{
    announced = false;
    QWidget *display = current ? current->focusProxy() : nullptr;
    if (!display)
        return;
    const QPoint at(1, 1);
    const QPoint global = display->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QApplication::sendEvent(display, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::ShiftModifier);
    QApplication::sendEvent(display, &release);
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
    keys.append({QStringLiteral("F10"),
                 QStringLiteral("Go to the program, not to the menus, with \"F10 opens the menu bar\" off in "
                                "Preferences")});
    keys.append({QStringLiteral("Ctrl+Wheel"), QStringLiteral("Zoom in or out")});
    keys.append(
        {QStringLiteral("Right click, Menu key or Shift+F10"),
         QStringLiteral("The terminal's menu: Copy, Paste, Clear, Find, and on SSH panes Upload Files and "
                        "Download File (Shift+F10 goes to the program "
                        "with \"F10 opens the menu bar\" off in Preferences)")});
    return keys;
}

// Where the keyboard's menu opens: at the terminal's cursor, as the display tells an input
// method, else at its top left corner.
QPoint TerminalKeyFilter::cursorPoint() const
{
    QWidget *display = current->focusProxy() ? current->focusProxy() : current.data();
    const QRect cell = display->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint local =
        cell.isValid() && display->rect().contains(cell.bottomRight()) ? cell.bottomRight() : QPoint(0, 0);
    return display->mapToGlobal(local);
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
    menu.addSeparator();
    menu.addAction(commands->currentLogging() ? QStringLiteral("Stop Logging")
                                              : QStringLiteral("Start Logging"),
                   commands, &TerminalCommands::toggleLogging)
        ->setObjectName(QStringLiteral("toggleLoggingMenuAction"));
    // Only where they can act (an SSH pane); the Tabs menu shows them disabled elsewhere.
    if (std::any_of(paneActions.cbegin(), paneActions.cend(), [](QAction *a) { return a->isEnabled(); })) {
        menu.addSeparator();
        menu.addActions(paneActions);
    }
    // Follows the View menu's entry; without its shortcut, as the menu's other entries.
    if (QAction *exclude =
            current->window()->findChild<QAction *>(QStringLiteral("excludeFromBroadcastAction"))) {
        menu.addSeparator();
        QAction *entry = menu.addAction(exclude->text(), exclude, &QAction::trigger);
        entry->setObjectName(QStringLiteral("excludeFromBroadcastMenuAction"));
        entry->setCheckable(true);
        entry->setChecked(exclude->isChecked());
    }
    menu.exec(globalPos);
}
