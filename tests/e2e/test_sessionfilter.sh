#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# From the terminal, Ctrl+Shift+K and a few typed words find a saved session among others,
# and Enter connects it to a real sshd on 127.0.0.1.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
source "$(dirname "$0")/sshd.sh"
e2e_setup

e2e_start_sshd
user="$E2E_SSH_USER"
port="$E2E_SSH_PORT"
export SHELL=/bin/sh
e2e_ssh_settings
# The wanted session sits in a closed group, after others that share words with it.
cat >"$XDG_CONFIG_HOME/Kelvora/ssh_sessions.json" <<JSON
{"version": 1, "groups": [
  {"id": "g-00000000000a", "name": "Office", "expanded": true},
  {"id": "g-00000000000b", "name": "Lab", "expanded": false}],
 "sessions": [
  {"id": "s-00000000000a", "group_id": "g-00000000000a", "name": "printer box", "host": "printer.invalid"},
  {"id": "s-00000000000b", "group_id": "g-00000000000b", "name": "build box", "host": "build.invalid"},
  {"id": "s-00000000000c", "group_id": "g-00000000000b", "name": "test box", "host": "127.0.0.1",
   "port": $port, "username": "$user"},
  {"id": "s-00000000000d", "name": "test rig", "host": "rig.invalid"}]}
JSON

e2e_start --new
win=$(e2e_wait_window "Kelvora - Term 1" 30)
xdotool windowfocus --sync "$win"
xdotool key ctrl+shift+k
xdotool type --delay 30 "lab TEST"
xdotool key Return
e2e_wait_window "Kelvora - test box" 60 >/dev/null
logged_in() { [ "$(e2e_ssh_logins)" -ge 1 ]; }
e2e_wait_until 60 "no login at the sshd: $(cat "$E2E_SSHD_LOG")" logged_in
[ "$(xdotool getwindowname "$win")" = "Kelvora - test box" ] || e2e_fail "opened $(xdotool getwindowname "$win")"

xdotool windowfocus --sync "$win"
xdotool key alt+F4
e2e_wait_exit 20
echo "PASS"
