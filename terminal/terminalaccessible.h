// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QAccessibleWidget>
#include <QPointer>

class QTermWidget;

// A terminal as assistive technology sees it: a terminal named after its tab whose text is
// what the screen shows, with the caret at the terminal's cursor. The widget itself exposes
// nothing of this; the interface sits on its display, the widget that has the keyboard focus.
class TerminalAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TerminalAccessible(QWidget *display, QTermWidget *terminal);

    // Makes Qt use this interface for every terminal, and fixes the focus of the plain widgets
    // around it and of tab bars. Once per program; later calls do nothing.
    static void install();

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text type) const override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QPointer<QTermWidget> terminal;
};
