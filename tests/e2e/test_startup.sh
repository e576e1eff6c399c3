#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program in a real X server: the command line, the delayed window, tabs, exit.
source "$(dirname "$0")/lib.sh"
e2e_setup

workdir="$E2E_HOME/work dir"
mkdir -p "$workdir"
cat >"$E2E_HOME/first-shell" <<SCRIPT
#!/bin/sh
env > "$E2E_HOME/first-env"
pwd > "$E2E_HOME/first-cwd"
exec /bin/sh
SCRIPT
chmod +x "$E2E_HOME/first-shell"
export SHELL=/bin/sh
# The daily update check is not due.
mkdir -p "$XDG_CONFIG_HOME/Kelvora"
echo "{ \"last_update_check\": $(date +%s) }" >"$XDG_CONFIG_HOME/Kelvora/settings.json"

start=$SECONDS
e2e_start --new -e "$E2E_HOME/first-shell" -d "$workdir"
e2e_wait_file "$E2E_HOME/first-cwd"
[ "$(cat "$E2E_HOME/first-cwd")" = "$workdir" ] || e2e_fail "first tab ran in $(cat "$E2E_HOME/first-cwd")"

win=$(e2e_wait_window "Kelvora - Term 1" 30)
elapsed=$((SECONDS - start))
[ $elapsed -ge 2 ] || e2e_fail "window shown after ${elapsed}s, before the start-up delay"

# The terminal has the keyboard focus without a click: typed text reaches the shell.
# (Without a window manager nothing else would give the window the focus.)
xdotool windowfocus --sync "$win"
xdotool type --delay 30 "echo typed > typed-here"
xdotool key Return
e2e_wait_file "$workdir/typed-here" 20

# The network code is loaded for an update check only, so a run without one never maps it
# (nor what it pulls in).
if grep -E "libQt5Network|libkelvora_network|libkrb5|libgssapi" "/proc/$E2E_APP_PID/maps" >/dev/null; then
  e2e_fail "network libraries are loaded without an update check"
fi
# Regular expressions are interpreted: no machine code was written for them (no writable
# executable mapping), and the switch that says so did not reach the terminal's programs.
if grep -E " rwxp " "/proc/$E2E_APP_PID/maps"; then e2e_fail "code was compiled at run time"; fi
if grep QT_ENABLE_REGEXP_JIT "$E2E_HOME/first-env"; then e2e_fail "the terminal inherited the switch"; fi
# Nothing is drawn with OpenGL, so no OpenGL integration or driver is loaded; the programs in
# the terminals are not told to do without it.
if grep -E "xcb-glx-integration|xcb-egl-integration|_dri\.so|libLLVM" "/proc/$E2E_APP_PID/maps"; then
  e2e_fail "the OpenGL stack was loaded"
fi
if grep QT_XCB_GL_INTEGRATION "$E2E_HOME/first-env"; then e2e_fail "the terminal inherited the OpenGL switch"; fi
# Its PNG images are read as PNG: no other image format's plug-in is loaded (the SVG one
# draws the theme's arrows and ticks).
if grep "/imageformats/" "/proc/$E2E_APP_PID/maps" | grep -v "/libqsvg\.so$"; then
  e2e_fail "image format plug-ins were loaded"
fi

xdotool key ctrl+shift+t
e2e_wait_window "Kelvora - Term 2" 20 >/dev/null

xdotool type --delay 30 "exit"
xdotool key Return
e2e_wait_window "Kelvora - Term 1" 20 >/dev/null

# A command runs in the terminal still open, so closing asks first. The command writes its
# file once it is the terminal's foreground job.
xdotool type --delay 30 "sh -c 'echo \$\$ > $E2E_HOME/foreground; exec sleep 300'"
xdotool key Return
e2e_wait_file "$E2E_HOME/foreground"
xdotool key alt+F4
box=$(e2e_wait_window "Confirm Exit" 20)
xdotool windowfocus --sync "$box"
xdotool key alt+c
e2e_wait_exit 20

# A user's own choice of OpenGL integration stands, for Kelvora and for its terminals.
rm -f "$E2E_HOME/first-env" "$E2E_HOME/first-cwd"
QT_XCB_GL_INTEGRATION=xcb_glx e2e_start --new -e "$E2E_HOME/first-shell"
e2e_wait_file "$E2E_HOME/first-env"
grep -q "^QT_XCB_GL_INTEGRATION=xcb_glx$" "$E2E_HOME/first-env" || e2e_fail "the user's OpenGL switch was lost"
grep -q "xcb-glx-integration" "/proc/$E2E_APP_PID/maps" || e2e_fail "the user's OpenGL integration was not loaded"
kill "$E2E_APP_PID"
echo "PASS"
