// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#include "terminal/terminalprofile.h"

#include <qtermwidget.h>

#include "settings/settings.h"
#include "settings/theme.h"
#include "ssh/sshsession.h"
#include "terminal/terminalsetup.h"
#include "ui/terminalfont.h"

// Copies the settings into a plain value, lets a session's theme replace the colours, and pushes
// the result into a terminal widget. A profile is a snapshot: a later settings change reaches a
// terminal only when a new profile is built and applied.
TerminalProfile TerminalProfile::fromSettings(const Settings *settings)
{
    TerminalProfile profile;
    profile.fontFamily = settings->value(SettingKeys::fontFamily);
    profile.fontSize = int(settings->value(SettingKeys::fontSize));
    profile.scrollbackLines = int(settings->value(SettingKeys::scrollbackLines));
    profile.padding = int(settings->value(SettingKeys::terminalPadding));
    profile.cursorStyle = settings->value(SettingKeys::cursorStyle);
    profile.cursorBlink = settings->value(SettingKeys::cursorBlink);
    // Holds the theme's scheme, not its name, so two themes with the same scheme compare equal
    // here.
    profile.colorScheme = themeForName(settings->value(SettingKeys::theme)).colorScheme;
    profile.confirmMultilinePaste = settings->value(SettingKeys::confirmMultilinePaste);
    return profile;
}

TerminalProfile TerminalProfile::forSession(const Settings *settings, const SSHSession &session)
{
    TerminalProfile profile = fromSettings(settings);
    // A name written by a later version, or by hand, is no reason to paint the terminal in
    // the fallback theme's colours rather than the window's.
    if (themeNames().contains(session.terminalTheme))
        profile.colorScheme = themeForName(session.terminalTheme).colorScheme;
    return profile;
}

// A field added to the struct must be compared here too, or profiles differing only in it count as
// equal.
bool TerminalProfile::operator==(const TerminalProfile &other) const
{
    return fontFamily == other.fontFamily && fontSize == other.fontSize &&
           scrollbackLines == other.scrollbackLines && padding == other.padding &&
           cursorStyle == other.cursorStyle && cursorBlink == other.cursorBlink &&
           colorScheme == other.colorScheme && confirmMultilinePaste == other.confirmMultilinePaste;
}

void applyProfile(QTermWidget *terminal, const TerminalProfile &profile, int zoom,
                  const TerminalProfile *previous)
{
    // Zoom is added only here and never stored in the profile: size 11 with zoom -2 shows at 9,
    // and the profile still says 11.
    terminal->setTerminalFont(terminalFont(profile.fontFamily, profile.fontSize + zoom));
    terminal->setHistorySize(profile.scrollbackLines);
    terminal->setMargin(profile.padding);
    terminal->setKeyboardCursorShape(cursorShapeForStyle(profile.cursorStyle));
    terminal->setBlinkingCursor(profile.cursorBlink);
    // Only a starting value: TerminalSession::preparePaste() sets it again before a paste, turning
    // the question off while the program has bracketed pastes on.
    terminal->setConfirmMultilinePaste(profile.confirmMultilinePaste);
    // Without a previous profile, as for a new terminal, the scheme is always set; a zoom change
    // passes the same profile twice and skips it.
    if (!previous || previous->colorScheme != profile.colorScheme)
        terminal->setColorScheme(profile.colorScheme);
}
