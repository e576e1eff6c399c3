#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Importing ~/.ssh/config from the File menu by keyboard, then connecting an imported session
# from the sidebar list to a real sshd on 127.0.0.1.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
source "$(dirname "$0")/sshd.sh"
e2e_setup

e2e_start_sshd
user="$E2E_SSH_USER"
port="$E2E_SSH_PORT"
mkdir -p "$HOME/.ssh" "$XDG_CONFIG_HOME/Kelvora"
chmod 700 "$HOME/.ssh"
cp "$E2E_SSH_KEY" "$HOME/.ssh/id_test"
export SHELL=/bin/sh

# ssh reads "~" as the account's home, which is not this test's: the key's path is written out.
cat >"$HOME/.ssh/config" <<CFG
# what the import dialog offers: each alias is a session
Host testbox testbox-b
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile $HOME/.ssh/id_test
Host other
  HostName other.invalid
# Only for those who type the address: a jump host that does not exist. The imported
# sessions connect as "ssh testbox" does, which this block does not apply to.
Host 127.0.0.*
  ProxyJump nobody@jump.invalid
Host *
  ServerAliveInterval 30
CFG
# Closing with the SSH tab open must not ask.
echo '{"confirm_close_running": false, "auto_save_session": false}' >"$XDG_CONFIG_HOME/Kelvora/settings.json"

menu_open() { e2e_has_window "$E2E_APP_PID" DROPDOWN_MENU; }

import_from_menu() { # File menu, fourth item: "Import SSH Config..."
  xdotool windowfocus --sync "$win"
  xdotool key F10 # the terminal has focus and keeps Alt+F; F10 opens the File menu
  # The keys below must reach the open menu, not the terminal.
  e2e_wait_until 60 "the File menu did not open" menu_open
  xdotool key Down Down Down Return
}

e2e_start --new
win=$(e2e_wait_window "Kelvora - Term 1" 30)
import_from_menu
dialog=$(e2e_wait_window "Import SSH Sessions" 60)
xdotool windowfocus --sync "$dialog"
xdotool key Return # "Import", everything ticked
store="$XDG_CONFIG_HOME/Kelvora/ssh_sessions.json"
e2e_wait_file "$store" 60
for name in testbox testbox-b other; do
  grep -q "\"name\": \"$name\"" "$store" || e2e_fail "$name not stored: $(cat "$store")"
  grep -q "\"ssh_alias\": \"$name\"" "$store" || e2e_fail "$name is not kept with its alias"
done
grep -q '"port": '"$port" "$store" || e2e_fail "port not stored"

# Everything is stored now: the second import only informs.
import_from_menu
box=$(e2e_wait_window "Import" 60)
xdotool windowfocus --sync "$box"
xdotool key Return
[ "$(grep -c '"name"' "$store")" = 3 ] || e2e_fail "the second import stored something"

# Into the sidebar by keyboard, wherever its rows are drawn: Ctrl+Shift+K puts the focus in
# the session filter, Down moves into the list onto its first row (the first imported session),
# and Enter there connects it as a double-click would: through its alias, so without the jump
# host the address's block names.
xdotool windowfocus --sync "$win"
xdotool key ctrl+shift+k
xdotool key Down Return
e2e_wait_window "Kelvora - testbox" 60 >/dev/null
end=$((SECONDS + $(e2e_scaled 30)))
until grep -q "Accepted publickey for $user" "$E2E_SSHD_LOG"; do
  [ $SECONDS -lt $end ] || e2e_fail "no login at the sshd: $(cat "$E2E_SSHD_LOG")"
  sleep 0.1
done
import -window root "$E2E_HOME/connected.png"

xdotool windowfocus --sync "$win"
xdotool key alt+F4
e2e_wait_exit 20
echo "PASS"
