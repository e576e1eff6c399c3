// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 Quillmark
#pragma once

#include <QtGlobal>

#include <limits>

// Every setting by name, with the value it has until the user changes it and, for numbers, the
// range the program works with. The keys are those of settings.json and never change; read and
// write through these constants (Settings::value/setValue), never through the key text.
namespace SettingKeys {

struct Text
{
    const char *key;
    const char *fallback;
};

struct Flag
{
    const char *key;
    bool fallback;
};

// A list of texts; anything in the file's array that is not text is left out.
struct List
{
    const char *key;
};

// A whole number; a value out of [minimum, maximum] lands on the nearest bound. Numbers without
// a range of their own span all of qint64, and the file's value is then left as it is.
struct Number
{
    const char *key;
    qint64 fallback;
    qint64 minimum;
    qint64 maximum;
};

inline constexpr qint64 anyMinimum = std::numeric_limits<qint64>::min();
inline constexpr qint64 anyMaximum = std::numeric_limits<qint64>::max();

inline constexpr Text fontFamily{"font_family", "Monospace"};
inline constexpr Number fontSize{"font_size", 11, 6, 72};
inline constexpr Text theme{"theme", "Dark"};
inline constexpr Number scrollbackLines{"scrollback_lines", 10000, 100, 100000};
inline constexpr Text cursorStyle{"cursor_style", "block"};
inline constexpr Flag cursorBlink{"cursor_blink", true};
// Empty: $SHELL, else /bin/bash (Settings::shellProgram).
inline constexpr Text shell{"shell", ""};
inline constexpr Flag confirmCloseRunning{"confirm_close_running", true};
// Off: plain Ctrl+C and Ctrl+V reach the program; Ctrl+Shift+C and Ctrl+Shift+V still copy and paste.
inline constexpr Flag ctrlCopyPaste{"ctrl_copy_paste", true};
// Off: F10 reaches the program in a terminal (full-screen programs quit with it).
inline constexpr Flag f10OpensMenu{"f10_opens_menu", true};
// A paste of several lines asks first, unless the program took bracketed pastes, which it
// does not run line by line.
inline constexpr Flag confirmMultilinePaste{"confirm_multiline_paste", true};
inline constexpr Flag autoSaveWorkspace{"auto_save_session", true};
inline constexpr Flag restoreWorkspace{"restore_session", true};
// Base64 of QMainWindow::saveGeometry() and saveState(); empty until the first close.
inline constexpr Text windowGeometry{"window_geometry", ""};
inline constexpr Text windowState{"window_state", ""};
// Font steps away from font_size for new terminals: the zoom of the terminal zoomed last.
inline constexpr Number zoomLevel{"zoom_level", 0, -10, 30};
inline constexpr Number terminalPadding{"terminal_padding", 4, 0, 32};
// Seconds since the epoch of the last automatic update check; 0 is never.
inline constexpr Number lastUpdateCheck{"last_update_check", 0, anyMinimum, anyMaximum};
inline constexpr Text defaultSshIdentityFile{"default_ssh_identity_file", ""};
// Seconds, for SSH sessions that set none of their own; 0 leaves it to ssh's configuration.
inline constexpr Number sshConnectTimeout{"ssh_connect_timeout", 15, 0, 3600};
inline constexpr Number sshServerAliveInterval{"ssh_server_alive_interval", 30, 0, 3600};
// Seconds a shared SSH connection outlives its last pane; 0 turns sharing off.
inline constexpr Number sshConnectionGrace{"ssh_connection_grace", 60, 0, 3600};
// Off: start-up shows the window as soon as it is ready, without the card and its wait.
inline constexpr Flag showSplash{"show_splash", true};
// A tab in the background marks output it got since it was last visited, and a bell it rang (a
// bell also asks the desktop for attention while another window is active).
inline constexpr Flag markTabActivity{"mark_tab_activity", true};
inline constexpr Flag markTabBell{"mark_tab_bell", true};
// Every terminal writes its output to a log file from the start (a saved session can also ask
// for it alone), with a time stamp on each line when asked.
inline constexpr Flag logTerminalOutput{"log_terminal_output", false};
inline constexpr Flag logTimeStamps{"log_time_stamps", false};

// Run Command on a group: seconds after which a host's command is ended, and how many hosts
// run it at once.
inline constexpr Number runCommandTimeout{"run_command_timeout", 60, 1, 86400};
inline constexpr Number runCommandParallel{"run_command_parallel", 8, 1, 64};

// The settings a fresh file is written with, all of them at their fallback.
inline constexpr Text texts[] = {fontFamily,     theme,       cursorStyle,           shell,
                                 windowGeometry, windowState, defaultSshIdentityFile};
inline constexpr Flag flags[] = {cursorBlink,  confirmCloseRunning,   autoSaveWorkspace, restoreWorkspace,
                                 showSplash,   markTabActivity,       markTabBell,       ctrlCopyPaste,
                                 f10OpensMenu, confirmMultilinePaste, logTerminalOutput, logTimeStamps};
inline constexpr Number numbers[] = {
    fontSize,          scrollbackLines,        zoomLevel,          terminalPadding,   lastUpdateCheck,
    sshConnectTimeout, sshServerAliveInterval, sshConnectionGrace, runCommandTimeout, runCommandParallel};

// The folder of a downloaded update whose install did not go through, removed at the next start.
// Written only once there is one, so it is not among the settings a fresh file holds.
inline constexpr Text updateLeftover{"update_leftover", ""};

// Written only once the user chooses, like the update's leftover: "manual" (the order of
// ssh_sessions.json, arranged by dragging) or "name".
inline constexpr Text sshSessionOrder{"ssh_session_order", "manual"};
// The addresses typed into quick connect, most recent first.
inline constexpr List quickConnectRecent{"quick_connect_recent"};

constexpr bool isBounded(const Number &number)
{
    return number.minimum != anyMinimum || number.maximum != anyMaximum;
}

} // namespace SettingKeys
