#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program in a real X server, over three runs: the tabs (one of them SSH to a real
# sshd), the current tab and the window geometry come back; "Confirm Exit" answered No keeps
# the window but session.json is written already; --new starts with one fresh tab.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sshd.sh"
e2e_setup
e2e_start_sshd
export SHELL=/bin/sh

config="$XDG_CONFIG_HOME/Kelvora"
session="$config/session.json"
dir_a="$E2E_HOME/dir a"
dir_b="$E2E_HOME/dir b"
mkdir -p "$config" "$dir_a" "$dir_b"
sid="s-0123456789ab"

jq -n --arg id "$sid" --arg key "$E2E_SSH_KEY" --arg user "$E2E_SSH_USER" --argjson port "$E2E_SSH_PORT" '{
  version: 1, groups: [],
  sessions: [{id: $id, group_id: "", name: "e2e server", host: "127.0.0.1", port: $port,
              username: $user, auth_method: "key", identity_file: $key, startup_command: "", color: ""}]
}' >"$config/ssh_sessions.json"
# The SSH tab left open by an earlier run; its saved title means nothing.
jq -n --arg id "$sid" --arg cwd "$dir_a" \
  '{tabs: [{cwd: $cwd, title: "stale title", ssh_session_id: $id}], active_index: 0}' >"$session"

# Runs a command line in the current terminal of window $1.
type_line() {
  xdotool windowfocus --sync "$1"
  xdotool type --delay 30 "$2"
  xdotool key Return
}

# Presses Alt+F4 in window $1 and answers "Confirm Exit" with key $2.
close_and_answer() {
  xdotool windowfocus --sync "$1"
  xdotool key alt+F4
  local box
  box=$(e2e_wait_window "Confirm Exit" 20)
  xdotool windowfocus --sync "$box"
  xdotool key "$2"
}

# Fails unless session.json holds the SSH tab, then local tabs in dir a and dir b, the
# second one current.
check_session_file() {
  jq -e --arg id "$sid" --arg a "$dir_a" --arg b "$dir_b" '
    (.tabs | length) == 3 and .active_index == 1
    and .tabs[0].ssh_session_id == $id and .tabs[0].title == "e2e server"
    and (.tabs[1] | has("ssh_session_id") | not) and .tabs[1].cwd == $a and .tabs[1].title == "Term 1"
    and (.tabs[2] | has("ssh_session_id") | not) and .tabs[2].cwd == $b and .tabs[2].title == "Term 2"
  ' "$session" >/dev/null || e2e_fail "unexpected session.json: $(cat "$session")"
}

wait_logins() {
  local end=$((SECONDS + $(e2e_scaled 30)))
  while [ $SECONDS -lt $end ]; do
    [ "$(e2e_ssh_logins)" -ge "$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "sshd accepted $(e2e_ssh_logins) logins, expected $1"
}

# Run 1: the SSH tab comes back; two local tabs are added, the middle one made current.
cd "$dir_a"
e2e_start
win=$(e2e_wait_window "Kelvora - e2e server" 30)
wait_logins 1
xdotool windowfocus --sync "$win"
xdotool key ctrl+shift+t
e2e_wait_window "Kelvora - Term 1" 20 >/dev/null
xdotool key ctrl+shift+t
e2e_wait_window "Kelvora - Term 2" 20 >/dev/null
type_line "$win" "cd '$dir_b'"
xdotool key ctrl+shift+Tab
type_line "$win" "pwd > current-in-run-1"
e2e_wait_file "$dir_a/current-in-run-1" 20

xdotool windowsize --sync "$win" 1000 640
xdotool windowmove --sync "$win" 60 40
eval "$(xdotool getwindowgeometry --shell "$win")"
geometry="$X,$Y ${WIDTH}x$HEIGHT"

# No keeps the window and its tabs, but everything is saved already.
close_and_answer "$win" Escape
e2e_wait_file "$session"
check_session_file
jq -e '.window_geometry | length > 0' "$config/settings.json" >/dev/null || e2e_fail "no window geometry saved"
rm "$session"
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the window closed although the answer was No"
e2e_wait_window "Kelvora - Term 1" 10 >/dev/null

close_and_answer "$win" alt+c
e2e_wait_exit 20
check_session_file

# Run 2: the same tabs, the same current tab, the same place on the screen.
e2e_start
win=$(e2e_wait_window "Kelvora - Term 1" 30)
wait_logins 2
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X,$Y ${WIDTH}x$HEIGHT" = "$geometry" ] || e2e_fail "window at $X,$Y ${WIDTH}x$HEIGHT, expected $geometry"
type_line "$win" "pwd > current-in-run-2"
e2e_wait_file "$dir_a/current-in-run-2" 20
xdotool key ctrl+Tab
type_line "$win" "pwd > third-in-run-2"
e2e_wait_file "$dir_b/third-in-run-2" 20
xdotool key ctrl+shift+Tab
close_and_answer "$win" alt+c
e2e_wait_exit 20
check_session_file

# Run 3: --new ignores the saved tabs and opens one fresh local tab.
e2e_start --new
win=$(e2e_wait_window "Kelvora - Term 1" 30)
type_line "$win" "pwd > fresh-tab"
e2e_wait_file "$dir_a/fresh-tab" 20
# Only an idle prompt is open: closing asks nothing.
xdotool windowfocus --sync "$win"
xdotool key alt+F4
e2e_wait_exit 20
[ "$(e2e_ssh_logins)" -eq 2 ] || e2e_fail "--new reconnected the SSH tab"
jq -e '(.tabs | length) == 1 and .active_index == 0 and (.tabs[0] | has("ssh_session_id") | not)' \
  "$session" >/dev/null || e2e_fail "unexpected session.json after --new: $(cat "$session")"
echo "PASS"
