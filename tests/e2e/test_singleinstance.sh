#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# One Kelvora per display: later launches (plain, -e/-d, --connect, ssh://, a wrong name) go
# to the running window and end at once; SIGTERM and SIGHUP close without a question and
# keep every tab; tabs are saved while Kelvora runs, so a killed one loses none; a socket
# left by a killed Kelvora, or held by a stopped one, is taken over.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
source "$(dirname "$0")/sshd.sh"
e2e_setup
e2e_start_sshd
export SHELL=/bin/sh

config="$XDG_CONFIG_HOME/Kelvora"
session="$config/session.json"
mkdir -p "$config" "$E2E_HOME/plain dir" "$E2E_HOME/rel dir"
# Closing asks first (the default), the daily update check is not due.
cat >"$config/settings.json" <<JSON
{"last_update_check": $(date +%s), "default_ssh_identity_file": "$E2E_SSH_KEY"}
JSON
cat >"$config/ssh_sessions.json" <<JSON
{"version": 1, "groups": [], "sessions": [
  {"id": "s-00000000000a", "name": "Test Box", "host": "127.0.0.1", "port": $E2E_SSH_PORT,
   "username": "$E2E_SSH_USER"}]}
JSON
cat >"$E2E_HOME/e-shell" <<SCRIPT
#!/bin/sh
pwd > "$E2E_HOME/e-cwd"
exec /bin/sh
SCRIPT
chmod +x "$E2E_HOME/e-shell"

# later <expected exit status> <kelvora arguments...>: a later launch, run to its end.
later() {
  local want="$1" status=0
  shift
  timeout "$(e2e_scaled 20)" "$KELVORA_BIN" "$@" >"$E2E_HOME/later.log" 2>&1 || status=$?
  [ "$status" = "$want" ] || e2e_fail "kelvora $* exited with $status: $(cat "$E2E_HOME/later.log")"
}

# The title of the one main window of process $1.
main_title() {
  local windows
  windows=$(e2e_windows_of "$1" NORMAL)
  [ "$(echo "$windows" | wc -w)" = 1 ] || e2e_fail "process $1 shows main windows: '$windows'"
  xdotool getwindowname "$windows"
}
has_title() { [ "$(main_title "$1")" = "$2" ]; }
wait_title() { e2e_wait_until 30 "window of $1 is '$(main_title "$1")', not '$2'" has_title "$1" "$2"; }

logged_in() { [ "$(e2e_ssh_logins)" -ge "$1" ]; }
saved_tabs() { [ "$(jq '.tabs | length' "$session" 2>/dev/null)" = "$1" ]; }

# The title names the current tab: the newest, opened by each request.
typed_title="Kelvora - $E2E_SSH_USER@127.0.0.1:$E2E_SSH_PORT"

# Run 1: every kind of request goes to the first Kelvora. It starts with the usual soft limit on
# descriptors and raises it to the hard one.
ulimit -Sn 1024
e2e_start --new -d "$E2E_HOME"
first=$E2E_APP_PID
win=$(e2e_wait_window "Kelvora - Term 1" 30)
limits=$(grep "^Max open files" "/proc/$first/limits")
read -r _ _ _ soft hard _ <<<"$limits"
[ "$soft" = "$hard" ] || e2e_fail "descriptor limit not raised: $limits"

# The launcher's startup id reaches the window manager: the window is asked to the front
# with the click's time.
xev -root -event substructure -event property >"$E2E_HOME/xev.log" 2>&1 &
E2E_PIDS+=($!)
xev_listens() {
  xprop -root -f _KELVORA_E2E 8s -set _KELVORA_E2E x
  grep -q _KELVORA_E2E "$E2E_HOME/xev.log"
}
e2e_wait_until 20 "xev does not see the root window" xev_listens
(cd "$E2E_HOME/plain dir" && DESKTOP_STARTUP_ID=e2e-launch_TIME4242 later 0)
wait_title "$first" "Kelvora - Term 2"
e2e_wait_until 10 "no _NET_ACTIVE_WINDOW message: $(cat "$E2E_HOME/xev.log")" \
  grep -q "(_NET_ACTIVE_WINDOW)" "$E2E_HOME/xev.log"
# The new tab is current and starts where the launch was made.
xdotool windowfocus --sync "$win"
xdotool type --delay 30 "pwd > opened-here"
xdotool key Return
e2e_wait_file "$E2E_HOME/plain dir/opened-here" 20

(cd "$E2E_HOME" && later 0 -e "$E2E_HOME/e-shell" -d "rel dir")
e2e_wait_file "$E2E_HOME/e-cwd" 20
[ "$(cat "$E2E_HOME/e-cwd")" = "$E2E_HOME/rel dir" ] || e2e_fail "-e ran in $(cat "$E2E_HOME/e-cwd")"
wait_title "$first" "Kelvora - Term 3"

later 0 --connect "Test Box"
e2e_wait_until 60 "--connect did not log in" logged_in 1
wait_title "$first" "Kelvora - Test Box"
later 0 "ssh://$E2E_SSH_USER@127.0.0.1:$E2E_SSH_PORT"
e2e_wait_until 60 "ssh:// did not log in" logged_in 2
wait_title "$first" "$typed_title"

# A wrong name is refused as at start: the message on stderr and in the running window.
later 2 --connect nowhere
grep -q 'No saved SSH session has the name or id "nowhere"' "$E2E_HOME/later.log" ||
  e2e_fail "refused launch printed: $(cat "$E2E_HOME/later.log")"
box=$(e2e_wait_window "Kelvora" 20)
[ "$(e2e_window_type "$box")" = DIALOG ] || e2e_fail "no message box in the running window"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_title "$first" "$typed_title"
kill -0 "$first" || e2e_fail "the first Kelvora is gone"

# Saved while running, then SIGTERM: no question, every tab and the geometry kept.
e2e_wait_until 20 "session.json does not list 5 tabs: $(cat "$session" 2>/dev/null)" saved_tabs 5
xdotool windowsize --sync "$win" 1000 640
kill -TERM "$first"
e2e_wait_exit 20
e2e_wait_until 5 "session.json after SIGTERM: $(cat "$session")" saved_tabs 5
jq -e '.window_geometry | length > 0' "$config/settings.json" >/dev/null || e2e_fail "no geometry saved"

# Run 2: everything back; a tab opened later survives SIGHUP.
e2e_start
second=$E2E_APP_PID
win=$(e2e_wait_window "$typed_title" 30)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "${WIDTH}x$HEIGHT" = 1000x640 ] || e2e_fail "window restored as ${WIDTH}x$HEIGHT"
later 0
wait_title "$second" "Kelvora - Term 4"
kill -HUP "$second"
e2e_wait_exit 20
saved_tabs 6 || e2e_fail "session.json after SIGHUP: $(cat "$session")"

# Run 3: killed outright, it still loses no tab, and its socket is taken over.
e2e_start
third=$E2E_APP_PID
e2e_wait_window "Kelvora - Term 4" 30 >/dev/null
later 0
wait_title "$third" "Kelvora - Term 5"
e2e_wait_until 20 "the new tab was not saved: $(cat "$session")" saved_tabs 7
kill -KILL "$third"
e2e_wait_exit 20
ls "$XDG_RUNTIME_DIR"/kelvora-*/socket >/dev/null || e2e_fail "no socket left behind to take over"
e2e_start
fourth=$E2E_APP_PID
e2e_wait_window "Kelvora - Term 5" 30 >/dev/null
later 0
wait_title "$fourth" "Kelvora - Term 6"

# Run 4: a Kelvora that does not answer (stopped) is given 2 s, then a new one starts.
kill -STOP "$fourth"
start=$SECONDS
e2e_start --new
fifth=$E2E_APP_PID
e2e_wait_until 30 "no window after the stopped Kelvora" e2e_has_window "$fifth" NORMAL
[ $((SECONDS - start)) -ge 2 ] || e2e_fail "the stopped Kelvora was not waited for"
kill -CONT "$fourth"
later 0
wait_title "$fifth" "Kelvora - Term 2"
has_title "$fourth" "Kelvora - Term 6" || e2e_fail "the request went to the old Kelvora"
kill -TERM "$fourth" "$fifth"
e2e_wait_exit 20
echo "PASS"
