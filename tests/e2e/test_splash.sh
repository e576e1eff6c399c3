#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program in a private X server: the splash shows alone first, centred; then the
# main window replaces it and keys typed go straight to the shell of the first tab.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/xsession.sh"
bin="${KELVORA_BIN:?KELVORA_BIN not set}"

work=$(mktemp -d)
pid=
cleanup() {
  stop_process "$pid"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start_xvfb
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work" SHELL=/bin/bash \
  "$bin" >"$work/log" 2>&1 &
pid=$!

wait_for 60 has_window "$pid" UTILITY || fail "the splash never showed"
splash_seen=$SECONDS
has_no_window "$pid" NORMAL || fail "the main window showed together with the splash"
splash=$(windows_of "$pid" UTILITY)
geometry=$(xdotool getwindowgeometry "$splash")
echo "$geometry"
grep -q 'Position: 430,220' <<<"$geometry" || fail "splash not centred on 1280x800"
grep -q 'Geometry: 420x360' <<<"$geometry" || fail "splash not 420x360"

# Real pixels: the card's light top and the dark screen around it.
import -window root "$work/screen.png"
card=$(convert "$work/screen.png" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' -crop 1x1+640+240 info:)
outside=$(convert "$work/screen.png" -format '%[fx:int(255*r)]' -crop 1x1+100+100 info:)
echo "card pixel $card, outside $outside"
IFS=, read -r r g b <<<"$card"
[ "$r" -ge 225 ] && [ "$g" -ge 225 ] && [ "$b" -ge 225 ] || fail "card not painted: $card"
[ "$outside" -le 30 ] || fail "unexpected pixel outside the card: $outside"

wait_for 60 has_window "$pid" NORMAL || fail "the main window never showed"
main_seen=$SECONDS
wait_for 10 has_no_window "$pid" UTILITY || fail "the splash stayed after the main window showed"
# The window waits 2.5 s after the last start-up step, which comes after the splash shows.
[ $((main_seen - splash_seen)) -ge 2 ] || fail "main window came $((main_seen - splash_seen)) s after the splash"

# There is no window manager to hand the new window the X focus; do what one would. Which
# widget inside gets the keys is the program's business: it must be the terminal.
main=$(windows_of "$pid" NORMAL)
xdotool windowfocus --sync "$main"
xdotool type --delay 30 "touch '$work/typed'"
xdotool key Return
wait_for 30 test -e "$work/typed" || fail "typed keys did not reach the shell"
echo "PASS"
