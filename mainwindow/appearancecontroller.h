// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>
#include <QStringList>

class QWidget;
class SessionTabManager;
class Settings;

// Keeps the look in step with the settings: the theme on the window and the application, and
// the font, cursor, scrollback and padding on every open terminal.
class AppearanceController : public QObject
{
    Q_OBJECT
public:
    // The theme's style sheet goes on `window`.
    AppearanceController(Settings *settings, SessionTabManager *tabs, QWidget *window);

    // The theme's palette and style sheet, and its colour scheme on every terminal.
    void applyTheme();
    // The settings' terminal profile on every open terminal.
    void applyProfile();
    // Applies what the changed settings mean for the look, once whatever number of them changed.
    void onSettingsChanged(const QStringList &keys);

private:
    Settings *settings;
    SessionTabManager *tabs;
    QWidget *window;
};
