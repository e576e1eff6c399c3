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
// The window stylesheet coloured for the theme.
QString themeStyleSheet(const Theme &theme);
