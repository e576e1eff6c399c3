// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QString>

class QTermWidget;
class Settings;
struct SSHSession;

// How a terminal looks: the global settings, with a session's own choices laid over them.
// Every terminal holds the profile it was given; applyProfile() is the one place a profile
// reaches a terminal.
struct TerminalProfile
{
    QString fontFamily;
    int fontSize = 11;
    int scrollbackLines = 10000;
    int padding = 4;
    QString cursorStyle;
    bool cursorBlink = true;
    QString colorScheme;
    // Whether a paste of several lines asks first where the program has no bracketed pastes.
    bool confirmMultilinePaste = true;

    // The profile the settings describe as they stand now.
    static TerminalProfile fromSettings(const Settings *settings);
    // The settings' profile with the session's own choices over it: a session with a terminal
    // theme of its own gets that theme's colours, while the window keeps its theme. A local
    // terminal, a typed destination and a theme this version does not know take the window's.
    static TerminalProfile forSession(const Settings *settings, const SSHSession &session);

    bool operator==(const TerminalProfile &other) const;
    bool operator!=(const TerminalProfile &other) const { return !(*this == other); }
};

// Gives the terminal the profile, its font `zoom` points larger (smaller when negative).
// Setting a colour scheme repaints the whole screen, so an unchanged one is not set again.
void applyProfile(QTermWidget *terminal, const TerminalProfile &profile, int zoom,
                  const TerminalProfile *previous = nullptr);
