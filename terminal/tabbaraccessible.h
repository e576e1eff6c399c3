// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class QTabBar;

// A tab bar as assistive technology sees it: a list of page tabs, each named as the bar shows
// it, the current one selected, and focused only while the bar itself has the keyboard focus
// (Qt's own interface calls the current tab focused wherever the focus is, so a screen reader
// heard two focused objects). Its other children (scroll and close buttons) follow the tabs.
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar *bar);
    ~TabBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QTabBar *bar() const;

    mutable QHash<int, QAccessible::Id> tabs;
};
