// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalaccessible.h"

#include <QApplication>
#include <QTabBar>

#include <qtermwidget.h>

#include "terminal/tabbaraccessible.h"
#include "terminal/terminalscreen.h"
#include "terminal/terminalscreenwatch.h"

namespace {

// A plain widget that hands its focus on to a child (a tab's page, a pane's frame, the
// terminal around its display) has the focus in Qt's eyes whenever that child has it. To
// assistive technology only the one that holds it is focused.
class ForwardingWidgetAccessible : public QAccessibleWidget
{
public:
    explicit ForwardingWidgetAccessible(QWidget *widget) : QAccessibleWidget(widget) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = widget() == QApplication::focusWidget();
        return state;
    }
};

QAccessibleInterface *create(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Asked once per class of the object's ancestry, most derived first.
    if (className == QLatin1String(object->metaObject()->className())) {
        auto *terminal = qobject_cast<QTermWidget *>(widget->parentWidget());
        if (terminal && terminal->focusProxy() == widget)
            return new TerminalAccessible(widget, terminal);
        if (auto *bar = qobject_cast<QTabBar *>(widget))
            return new TabBarAccessible(bar);
    }
    // Plain widgets only: a widget of a known kind has an interface of its own.
    if (className == QLatin1String("QWidget") && widget->focusProxy() && widget->focusProxy() != widget)
        return new ForwardingWidgetAccessible(widget);
    return nullptr;
}

} // namespace

TerminalAccessible::TerminalAccessible(QWidget *display, QTermWidget *terminal)
    : QAccessibleWidget(display, QAccessible::Terminal), terminal(terminal)
{
    if (!display->findChild<TerminalScreenWatch *>(QString(), Qt::FindDirectChildrenOnly))
        new TerminalScreenWatch(terminal, display);
}

void TerminalAccessible::install()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(create);
    installed = true;
}

QAccessible::State TerminalAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void *TerminalAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TerminalAccessible::text(QAccessible::Text type) const
{
    // The name is the tab's, set on the display; the value is nothing of its own.
    return QAccessibleWidget::text(type);
}

void TerminalAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int TerminalAccessible::selectionCount() const
{
    return 0;
}

void TerminalAccessible::addSelection(int, int) {}

void TerminalAccessible::removeSelection(int) {}

void TerminalAccessible::setSelection(int, int, int) {}

int TerminalAccessible::cursorPosition() const
{
    int offset = 0;
    if (terminal)
        TerminalScreen::text(terminal, &offset);
    return offset;
}

// The cursor is the program's: only what it reads moves it.
void TerminalAccessible::setCursorPosition(int) {}

QString TerminalAccessible::text(int startOffset, int endOffset) const
{
    if (!terminal)
        return QString();
    const QString all = TerminalScreen::text(terminal);
    if (endOffset < 0 || endOffset > all.size())
        endOffset = all.size();
    startOffset = qBound(0, startOffset, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int TerminalAccessible::characterCount() const
{
    return terminal ? TerminalScreen::text(terminal).size() : 0;
}

QRect TerminalAccessible::characterRect(int) const
{
    return QRect();
}

int TerminalAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void TerminalAccessible::scrollToSubstring(int, int) {}

QString TerminalAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
