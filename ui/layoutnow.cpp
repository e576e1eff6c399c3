// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "ui/layoutnow.h"

#include <QCoreApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QVector>
#include <QWidget>

namespace {

// A tab widget places its pages only once shown; this places them as it then will.
struct TabWidgetOption : QTabWidget
{
    using QTabWidget::initStyleOption;
};

void placePages(QTabWidget *tabs)
{
    auto *pages = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!pages)
        return;
    tabs->ensurePolished();
    QStyleOptionTabWidgetFrame option;
    const auto init = &TabWidgetOption::initStyleOption;
    (tabs->*init)(&option);
    pages->setGeometry(tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tabs));
}

// The size Qt holds back for a hidden widget, delivered now; then its layout places its children.
void settle(QWidget *widget)
{
    // A stack places only the page it shows; the others take the same place.
    auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget());
    if (stack && stack->currentWidget() != widget && !widget->isVisible())
        widget->setGeometry(stack->contentsRect());
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
    }
    if (QLayout *layout = widget->layout())
        layout->activate();
    if (auto *tabs = qobject_cast<QTabWidget *>(widget); tabs && !tabs->isVisible())
        placePages(tabs);
}

void settleAll(QWidget *widget)
{
    settle(widget);
    for (QObject *child : widget->children()) {
        auto *inner = qobject_cast<QWidget *>(child);
        if (inner && !inner->isWindow())
            settleAll(inner);
    }
}

} // namespace

void layOutNow(QWidget *widget)
{
    // Outside in: each widget's size decides its children's.
    QVector<QWidget *> chain;
    for (QWidget *up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
        chain.prepend(up);
    for (QWidget *up : qAsConst(chain))
        settle(up);
    settleAll(widget);
}
