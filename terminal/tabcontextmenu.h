// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class QPoint;
class SessionTabManager;

// The menu a right click on a tab opens: close it, its others or all, rename, duplicate or
// reconnect it, a new tab, and copy its folder.
class TabContextMenu : public QObject
{
    Q_OBJECT
public:
    // Opens on right clicks on the tabs' bar.
    explicit TabContextMenu(SessionTabManager *tabs);

    // Shows the menu for the tab at `pos` of the tab bar, and runs what is chosen.
    void popup(const QPoint &pos);

private:
    SessionTabManager *tabs;
};
