#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program in a real X server: the splash shows alone first, centred and painted;
# then the main window replaces it and typed keys go straight to the first tab's shell.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
e2e_setup
export SHELL=/bin/sh

e2e_start
pid=$E2E_APP_PID
e2e_wait_until 60 "the splash never showed" e2e_has_window "$pid" UTILITY
splash_seen=$SECONDS
e2e_has_no_window "$pid" NORMAL || e2e_fail "the main window showed together with the splash"

geometry=$(xdotool getwindowgeometry "$(e2e_windows_of "$pid" UTILITY)")
grep -q 'Position: 430,220' <<<"$geometry" || e2e_fail "splash not centred on 1280x800: $geometry"
grep -q 'Geometry: 420x360' <<<"$geometry" || e2e_fail "splash not 420x360: $geometry"

# Real pixels: the card's light top, the bare screen beside it. A window is mapped before its
# first paint arrives (a slow build may take a moment), so wait for the card.
pixel() { convert "$E2E_HOME/splash.png" -crop "1x1+$1+$2" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
card_painted() {
  import -window root "$E2E_HOME/splash.png"
  read -r r g b <<<"$(pixel 640 240)"
  [ "$r" -ge 225 ] && [ "$g" -ge 225 ] && [ "$b" -ge 225 ]
}
e2e_wait_until 20 "card not painted" card_painted
read -r r g b <<<"$(pixel 100 100)"
[ "$r" -le 30 ] || e2e_fail "something painted beside the card: $r $g $b"

e2e_wait_until 60 "the main window never showed" e2e_has_window "$pid" NORMAL
main_seen=$SECONDS
e2e_wait_until 10 "the splash stayed after the main window showed" e2e_has_no_window "$pid" UTILITY
# The window waits 2.5 s after the last start-up step, which comes after the splash shows.
[ $((main_seen - splash_seen)) -ge 2 ] || e2e_fail "main window $((main_seen - splash_seen)) s after the splash"

# Without a window manager nothing hands the new window the X focus; do what one would.
# Inside the window the keys must reach the terminal.
xdotool windowfocus --sync "$(e2e_windows_of "$pid" NORMAL)"
xdotool type --delay 30 "touch '$E2E_HOME/typed'"
xdotool key Return
e2e_wait_until 30 "typed keys did not reach the shell" test -e "$E2E_HOME/typed"
echo "PASS"
