#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program in a real X server: the splash shows alone first, centred and painted;
# then the main window replaces it and typed keys go straight to the first tab's shell. A click
# or a key on the splash ends its wait; turned off in the settings, there is no splash at all.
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
kill "$pid"
wait "$pid" 2>/dev/null || true

# The first tab's program notes that it runs: the start-up steps are then done, or nearly.
cat >"$E2E_HOME/mark-shell" <<SCRIPT
#!/bin/sh
touch "$E2E_HOME/shell-up"
exec /bin/sh
SCRIPT
chmod +x "$E2E_HOME/mark-shell"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# end_wait_by <what> <xdotool command...>: the window must follow the click or key at once,
# well before the 2.5 s the splash would otherwise wait.
end_wait_by() {
  local what="$1" splash_id asked shown
  shift
  rm -f "$E2E_HOME/shell-up"
  e2e_start --new -e "$E2E_HOME/mark-shell"
  pid=$E2E_APP_PID
  e2e_wait_until 60 "$what: the splash never showed" e2e_has_window "$pid" UTILITY
  e2e_wait_until 60 "$what: the first tab never started" test -e "$E2E_HOME/shell-up"
  splash_id=$(e2e_windows_of "$pid" UTILITY)
  asked=$(now_ms)
  "$@" "$splash_id"
  e2e_wait_until 30 "$what: the main window never showed" e2e_has_window "$pid" NORMAL
  shown=$(now_ms)
  [ $((shown - asked)) -lt 1500 ] || e2e_fail "$what: the window showed $((shown - asked)) ms after it"
  e2e_wait_until 10 "$what: the splash stayed" e2e_has_no_window "$pid" UTILITY
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
click_on() { xdotool mousemove --sync --window "$1" 200 150 click 1; }
# The splash asks for the keyboard itself: the key goes to whatever has it.
key_on() { xdotool key space; }
end_wait_by "a click" click_on
end_wait_by "a key" key_on

# Turned off: no splash ever, and the window without the wait.
mkdir -p "$XDG_CONFIG_HOME/Kelvora"
echo '{ "show_splash": false, "last_update_check": '"$(date +%s)"' }' >"$XDG_CONFIG_HOME/Kelvora/settings.json"
rm -f "$E2E_HOME/shell-up"
e2e_start --new -e "$E2E_HOME/mark-shell"
pid=$E2E_APP_PID
no_splash() { e2e_has_no_window "$pid" UTILITY || e2e_fail "a splash showed although it is turned off"; }
shell_up() { no_splash && test -e "$E2E_HOME/shell-up"; }
window_up() { no_splash && e2e_has_window "$pid" NORMAL; }
e2e_wait_until 60 "the first tab never started" shell_up
up=$(now_ms)
e2e_wait_until 60 "the main window never showed" window_up
shown=$(now_ms)
[ $((shown - up)) -lt 1500 ] || e2e_fail "without the splash the window took $((shown - up)) ms after the tab"
echo "PASS"
