#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Importing ~/.ssh/config from the File menu by keyboard, then connecting an imported session
# from the sidebar by double-click to a real sshd on 127.0.0.1.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
e2e_setup

user="$(id -un)"
srv="$E2E_HOME/sshd"
mkdir -p "$srv" "$HOME/.ssh" "$E2E_HOME/bin" "$XDG_CONFIG_HOME/Kelvora"
chmod 700 "$HOME/.ssh"
ssh-keygen -q -t ed25519 -N '' -C kelvora-e2e-host -f "$srv/host_key"
ssh-keygen -q -t ed25519 -N '' -C kelvora-e2e-user -f "$HOME/.ssh/id_test"
cp "$HOME/.ssh/id_test.pub" "$srv/authorized_keys"
[ "$(id -u)" = 0 ] && mkdir -p /run/sshd # privilege separation folder

# sshd on a free port: try random ones until one listens.
port=
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  cat >"$srv/sshd_config" <<CFG
ListenAddress 127.0.0.1:$candidate
HostKey $srv/host_key
PidFile $srv/sshd.pid
AuthorizedKeysFile $srv/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
PrintLastLog no
LogLevel INFO
CFG
  : >"$srv/log"
  /usr/sbin/sshd -D -e -f "$srv/sshd_config" 2>>"$srv/log" &
  sshd_pid=$!
  end=$((SECONDS + 10))
  while [ $SECONDS -lt $end ] && kill -0 $sshd_pid 2>/dev/null; do
    if grep -q "Server listening on 127.0.0.1 port $candidate" "$srv/log"; then port=$candidate; break; fi
    sleep 0.1
  done
  if [ -n "$port" ]; then E2E_PIDS+=($sshd_pid); break; fi
  kill $sshd_pid 2>/dev/null || true
  wait $sshd_pid 2>/dev/null || true
done
[ -n "$port" ] || e2e_fail "sshd did not start: $(cat "$srv/log")"

# ssh reads the configuration of the real account, not $HOME: a wrapper points it at ours.
printf '[127.0.0.1]:%s %s\n' "$port" "$(cut -d' ' -f1,2 "$srv/host_key.pub")" >"$E2E_HOME/known_hosts"
cat >"$E2E_HOME/ssh_client_config" <<CFG
Host *
  UserKnownHostsFile $E2E_HOME/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  IdentityAgent none
  IdentitiesOnly yes
  BatchMode yes
CFG
cat >"$E2E_HOME/bin/ssh" <<SCRIPT
#!/bin/sh
exec "$(command -v ssh)" -F "$E2E_HOME/ssh_client_config" "\$@"
SCRIPT
chmod +x "$E2E_HOME/bin/ssh"
export PATH="$E2E_HOME/bin:$PATH" SHELL=/bin/sh

cat >"$HOME/.ssh/config" <<CFG
# what the import dialog offers
Host testbox
  HostName 127.0.0.1
  Port $port
  User $user
  IdentityFile ~/.ssh/id_test
Host other
  HostName other.invalid
Host *
  ServerAliveInterval 30
CFG
# Closing with the SSH tab open must not ask.
echo '{"confirm_close_running": false, "auto_save_session": false}' >"$XDG_CONFIG_HOME/Kelvora/settings.json"

menu_open() { e2e_has_window "$E2E_APP_PID" DROPDOWN_MENU; }

import_from_menu() { # File menu, fourth item: "Import SSH Config..."
  xdotool windowfocus --sync "$win"
  xdotool key alt+f
  # The keys below must reach the open menu, not the terminal.
  e2e_wait_until 20 "the File menu did not open" menu_open
  xdotool key Down Down Down Return
}

e2e_start --new
win=$(e2e_wait_window "Kelvora" 30)
import_from_menu
dialog=$(e2e_wait_window "Import SSH Sessions" 20)
xdotool windowfocus --sync "$dialog"
xdotool key Return # "Import", everything ticked
store="$XDG_CONFIG_HOME/Kelvora/ssh_sessions.json"
e2e_wait_file "$store" 20
for name in testbox other; do
  grep -q "\"name\": \"$name\"" "$store" || e2e_fail "$name not stored: $(cat "$store")"
done
grep -q '"port": '"$port" "$store" || e2e_fail "port not stored"

# Everything is stored now: the second import only informs.
import_from_menu
box=$(e2e_wait_window "Import" 20)
xdotool windowfocus --sync "$box"
xdotool key Return
[ "$(grep -c '"name"' "$store")" = 2 ] || e2e_fail "the second import stored something"

# The first sidebar row is the first imported session; a double-click connects it.
xdotool windowfocus --sync "$win"
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 50)) $((Y + 117)) click --repeat 2 --delay 80 1
e2e_wait_window "Kelvora (2 tabs)" 20 >/dev/null
end=$((SECONDS + 30))
until grep -q "Accepted publickey for $user" "$srv/log"; do
  [ $SECONDS -lt $end ] || e2e_fail "no login at the sshd: $(cat "$srv/log")"
  sleep 0.1
done
import -window root "$E2E_HOME/connected.png"

xdotool windowfocus --sync "$win"
xdotool key alt+F4
e2e_wait_exit 20
echo "PASS"
