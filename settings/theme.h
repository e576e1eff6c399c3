// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>
#include <QStringList>

// One built-in theme: the terminal colour scheme and the colours of the rest of the window.
struct Theme
{
    QString name;
    QString colorScheme;
    QString background;
    QString foreground;
    QString selection;
    QString selectionText;
    QString tabBar;
    QString statusBar;
    QString statusBarText;
    QString panel;
    QString panelText;
    QString border;
};

// The built-in theme with this exact display name; any other name gets the Dark colours
// under the name that was asked for.
Theme themeForName(const QString &name);
// The display names of the built-in themes, "Dark" first.
QStringList themeNames();
// The window stylesheet coloured for the theme: the base rules, then themeRefinements().
QString themeStyleSheet(const Theme &theme);
// Rules for what the base rules leave unreadable: focus, hover, disabled, glyphs, lists.
QString themeRefinements(const Theme &theme);
// Text that is there but not typed or not active: placeholders, disabled controls.
QString themeMutedColor(const Theme &theme);
// The text of a tab in the background, and the colours of a tab's marks: activity and bell
// stand out from that text and the tab bar, a broadcasting tab's name from either tab colour.
struct TabColors
{
    QString text;
    QString broadcast;
    QString activity;
    QString bell;
};
TabColors themeTabColors(const Theme &theme);
// A link colour readable on the theme's background.
QString themeLinkColor(const Theme &theme);
