#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Opening a saved session by name and an ssh:// address from the command line, both logging
# in to a real sshd on 127.0.0.1; names that fit no session, or several, open nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
source "$(dirname "$0")/sshd.sh"
e2e_setup

e2e_start_sshd
user="$E2E_SSH_USER"
port="$E2E_SSH_PORT"
export SHELL=/bin/sh
e2e_ssh_settings
cat >"$XDG_CONFIG_HOME/Kelvora/ssh_sessions.json" <<JSON
{"version": 1, "groups": [], "sessions": [
  {"id": "s-00000000000a", "name": "Test Box", "host": "127.0.0.1", "port": $port, "username": "$user"},
  {"id": "s-00000000000b", "name": "twin", "host": "one.invalid"},
  {"id": "s-00000000000c", "name": "twin", "host": "two.invalid"},
  {"id": "s-00000000000d", "name": "evil", "host": "x\u001b]0;INJECTED\u0007\u001b[2J"},
  {"id": "s-00000000000e", "name": "evil", "host": "three.invalid"}]}
JSON

# Exits with status 2 after the message box is answered; no main window appears.
refused() {
  local expected="$1" status=0 box
  shift
  e2e_start "$@"
  box=$(e2e_wait_window "Kelvora" 60)
  [ "$(e2e_window_type "$box")" = DIALOG ] || e2e_fail "$* showed a $(e2e_window_type "$box") window, not a message box"
  xdotool windowfocus --sync "$box"
  xdotool key Return
  e2e_wait_exit 20
  wait "$E2E_APP_PID" || status=$?
  [ "$status" = 2 ] || e2e_fail "$* exited with $status"
  grep -q "$expected" "$E2E_HOME/kelvora.log" || e2e_fail "$* printed: $(cat "$E2E_HOME/kelvora.log")"
}
refused 'No saved SSH session has the name or id "nowhere"' --connect nowhere
refused 's-00000000000c  twin  (two.invalid)' --connect twin
refused 'is not an SSH address' "ssh://$user@[127.0.0.1]:$port"
# A stored host's control characters reach the caller's terminal escaped, never as they are.
refused 's-00000000000d  evil' --connect evil
grep -qF 's-00000000000d  evil  (x\x1b]0;INJECTED\x07\x1b[2J)' "$E2E_HOME/kelvora.log" ||
  e2e_fail "the stored host was not shown escaped: $(cat -v "$E2E_HOME/kelvora.log")"
if grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$E2E_HOME/kelvora.log"; then
  e2e_fail "control characters reached standard error: $(cat -v "$E2E_HOME/kelvora.log")"
fi

logged_in() { [ "$(e2e_ssh_logins)" -ge "$1" ]; }

# connect_and_close <logins by then> <window title> <kelvora arguments...>
connect_and_close() {
  local logins=$1 title=$2 win
  shift 2
  e2e_start "$@"
  win=$(e2e_wait_window "$title" 60)
  e2e_wait_until 60 "$* did not log in: $(cat "$E2E_SSHD_LOG")" logged_in "$logins"
  xdotool windowfocus --sync "$win"
  xdotool key alt+F4
  e2e_wait_exit 20
}
# The saved workspace comes back as usual, the session opens beside it.
printf '{"tabs": [{"cwd": "%s", "title": "local"}], "active_index": 0}' "$E2E_HOME" \
  >"$XDG_CONFIG_HOME/Kelvora/session.json"
connect_and_close 1 "Kelvora - Test Box" --connect "Test Box"
# Without a workspace only the SSH tab opens: no local shell beside it.
connect_and_close 2 "Kelvora - Test Box" --new --connect "Test Box"
connect_and_close 3 "Kelvora - $user@127.0.0.1:$port" --new "ssh://$user@127.0.0.1:$port"
echo "PASS"
