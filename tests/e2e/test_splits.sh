#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Split panes in the real program: Ctrl+Shift+E and Ctrl+Shift+O open shells where the focused
# pane is, Alt+Shift+arrows move the focus, Ctrl+Shift+B sends what is typed to every pane
# (with the orange border on screen), Ctrl+Shift+W closes one pane, and session.json brings the
# panes back at the next start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
e2e_setup
export SHELL=/bin/sh

config="$XDG_CONFIG_HOME/Kelvora"
session="$config/session.json"
dir_a="$E2E_HOME/dir a"
dir_b="$E2E_HOME/dir b"
mkdir -p "$config" "$dir_a" "$dir_b"

type_line() {
  xdotool windowfocus --sync "$1"
  xdotool type --delay 30 "$2"
  xdotool key Return
}

# Idle shells only: closing asks nothing.
close_idle() {
  xdotool windowfocus --sync "$1"
  xdotool key alt+F4
  e2e_wait_exit 20
}

count() { find "$1" -maxdepth 1 -name "$2" -size +0 | wc -l; }
# Waits until folder $1 holds $3 files named like $2.
wait_count() {
  local end=$((SECONDS + $(e2e_scaled 20)))
  until [ "$(count "$1" "$2")" -eq "$3" ]; do
    [ $SECONDS -lt $end ] || e2e_fail "$(count "$1" "$2") files $2 in $1, not $3"
    sleep 0.1
  done
}

# Run 1: a pane left in dir a, a column of two panes right of it in dir b.
cd "$dir_a"
e2e_start --new
win=$(e2e_wait_window "Kelvora - Term 1" 30)
xdotool windowsize --sync "$win" 1000 640
xdotool windowfocus --sync "$win"
xdotool key ctrl+shift+e
type_line "$win" "cd '$dir_b'"
type_line "$win" "pwd > right"
e2e_wait_file "$dir_b/right" 20
xdotool key ctrl+shift+o
type_line "$win" "pwd > below"
e2e_wait_file "$dir_b/below" 20
xdotool key alt+shift+Left
type_line "$win" "pwd > left"
e2e_wait_file "$dir_a/left" 20
[ "$(count "$dir_b" left)" -eq 0 ] || e2e_fail "the left pane's line went to another pane"

# Broadcast: one line typed reaches all three shells; the panes get the orange border.
xdotool key ctrl+shift+b
type_line "$win" 'echo $$ > bc.$$'
wait_count "$dir_a" 'bc.*' 1
wait_count "$dir_b" 'bc.*' 2
import -window root "$E2E_HOME/broadcast.png"
orange=$(convert "$E2E_HOME/broadcast.png" -fill black +opaque '#ff6a2b' -fill white -opaque '#ff6a2b' \
  -format '%[fx:int(mean*w*h)]' info:)
[ "$orange" -gt 200 ] || e2e_fail "no broadcast border on screen ($orange orange pixels)"
xdotool key ctrl+shift+b
type_line "$win" 'echo $$ > one.$$'
wait_count "$dir_a" 'one.*' 1

# Ctrl+Shift+W closes the left pane, after asking, as a command runs in it; the column of two
# is what the tab keeps. What is typed next goes to the upper right pane, which had no line of
# the unbroadcast echo.
type_line "$win" "sh -c 'echo \$\$ > foreground; exec sleep 300'"
e2e_wait_file "$dir_a/foreground" 20
xdotool key ctrl+shift+w
box=$(e2e_wait_window "Confirm Close" 20)
xdotool windowfocus --sync "$box"
xdotool key alt+c
# The keyboard back to the window once the question has gone (nothing else gives it back here).
e2e_wait_until 20 "the question stayed" e2e_has_no_window "$E2E_APP_PID" DIALOG
xdotool windowfocus --sync "$win"
type_line "$win" "pwd > after-close"
e2e_wait_file "$dir_b/after-close" 20
[ "$(count "$dir_b" 'one.*')" -eq 0 ] || e2e_fail "broadcast did not stop"
close_idle "$win"
jq -e --arg b "$dir_b" '
  (.tabs | length) == 1 and .tabs[0].cwd == $b and .tabs[0].focused_pane == 0
  and .tabs[0].panes.orientation == "vertical" and (.tabs[0].panes.parts | length) == 2
  and ([.tabs[0].panes.parts[].cwd] == [$b, $b])
' "$session" >/dev/null || e2e_fail "unexpected session.json: $(cat "$session")"

# Run 2: both panes come back, the upper one focused.
e2e_start
win=$(e2e_wait_window "Kelvora - Term 1" 30)
xdotool windowfocus --sync "$win"
type_line "$win" "echo \$\$ > upper.\$\$"
xdotool key alt+shift+Down
type_line "$win" "echo \$\$ > lower.\$\$"
wait_count "$dir_b" 'upper.*' 1
wait_count "$dir_b" 'lower.*' 1
upper=$(find "$dir_b" -maxdepth 1 -name 'upper.*' | head -n1)
lower=$(find "$dir_b" -maxdepth 1 -name 'lower.*' | head -n1)
[ -n "$upper" ] && [ "${upper##*.}" != "${lower##*.}" ] || e2e_fail "the two lines did not reach two shells"
close_idle "$win"
echo "PASS"
