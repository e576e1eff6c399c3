// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalscreenwatch.h"

#include <QAccessible>
#include <QTimer>

#include <qtermwidget.h>

#include "terminal/terminalscreen.h"

TerminalScreenWatch::TerminalScreenWatch(QTermWidget *terminal, QWidget *display)
    : QObject(display), terminal(terminal), display(display), settle(new QTimer(this))
{
    setObjectName(QStringLiteral("terminalScreenWatch"));
    settle->setSingleShot(true);
    // Long enough for the widget to have drawn a burst (it gathers output for a few
    // milliseconds itself), short enough to keep up with typing.
    settle->setInterval(40);
    connect(settle, &QTimer::timeout, this, &TerminalScreenWatch::check);
    auto later = [this] {
        if (QAccessible::isActive())
            settle->start();
    };
    connect(terminal, &QTermWidget::receivedData, this, later);
    connect(terminal, &QTermWidget::termKeyPressed, this, later);
    if (QAccessible::isActive())
        lastText = TerminalScreen::text(terminal, &lastCursor);
}

void TerminalScreenWatch::check()
{
    if (!QAccessible::isActive())
        return;
    int cursor = 0;
    const QString now = TerminalScreen::text(terminal, &cursor);
    if (now != lastText) {
        // Only the part that differs: a new line of output is an insertion at its end.
        int head = 0;
        const int shorter = qMin(now.size(), lastText.size());
        while (head < shorter && now.at(head) == lastText.at(head))
            ++head;
        int tail = 0;
        while (tail < shorter - head &&
               now.at(now.size() - 1 - tail) == lastText.at(lastText.size() - 1 - tail))
            ++tail;
        const QString removed = lastText.mid(head, lastText.size() - head - tail);
        const QString added = now.mid(head, now.size() - head - tail);
        lastText = now;
        if (removed.isEmpty()) {
            QAccessibleTextInsertEvent event(display, head, added);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(display, head, removed, added);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (cursor != lastCursor) {
        lastCursor = cursor;
        QAccessibleTextCursorEvent event(display, cursor);
        QAccessible::updateAccessibility(&event);
    }
}
