// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QObject>

class QMainWindow;
class Settings;

// The window's geometry and tool-bar state, kept in the settings from one run to the next.
class WindowStateController : public QObject
{
    Q_OBJECT
public:
    WindowStateController(Settings *settings, QMainWindow *window);

    // Puts the window where it was, never smaller than it can be nor larger than the screens,
    // and back onto a screen when it was last on one that is gone.
    void restore();
    void save();

private:
    Settings *settings;
    QMainWindow *window;
};
