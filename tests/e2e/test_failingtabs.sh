#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Kelvora opens even when every tab fails at once: a restored workspace of unreachable SSH
# tabs (a saved session and a typed connection), and programs that end immediately. The
# window appears after the splash and stays; only its own close ends the program.
source "$(dirname "$0")/lib.sh"
e2e_setup
export SHELL=/bin/sh

config="$XDG_CONFIG_HOME/Kelvora"
mkdir -p "$config"
sid="s-0123456789ab"
# A privileged port that nothing here listens on: the connection is refused.
closed_port=1

jq -n --arg id "$sid" '{
  version: 1, groups: [],
  sessions: [{id: $id, group_id: "", name: "offline", host: "nosuchhost.invalid", port: 22,
              username: "", auth_method: "key", identity_file: "", startup_command: "", color: ""}]
}' >"$config/ssh_sessions.json"
jq -n --arg id "$sid" --argjson port "$closed_port" '{tabs: [
    {cwd: "/", title: "offline", ssh_session_id: $id},
    {cwd: "/", title: "typed", ssh_quick_connect: {host: "127.0.0.1", port: $port, username: "nobody"}}
  ], active_index: 1}' >"$config/session.json"

# Stays up for 10 s with the given title, then closes by Alt+F4 (answering Yes when asked).
stays_then_closes() {
  local title="$1" win
  win=$(e2e_wait_window "$title" 30)
  local end=$((SECONDS + 10))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "kelvora ended by itself"
    sleep 0.5
  done
  e2e_wait_window "$title" 5 >/dev/null
  xdotool windowfocus --sync "$win"
  xdotool key alt+F4
  if [ "$2" = "ask" ]; then
    local box
    box=$(e2e_wait_window "Confirm Exit" 20)
    xdotool windowfocus --sync "$box"
    xdotool key alt+c
  fi
  e2e_wait_exit 20
}

# Both restored SSH tabs fail before the window is shown, and stay; with no connection up,
# closing asks nothing.
e2e_start
stays_then_closes "Kelvora - typed" noask
# Both failed tabs are still the user's tabs: saved again, the typed one as it was.
jq -e --arg id "$sid" --argjson port "$closed_port" '
  (.tabs | length) == 2 and .tabs[0].ssh_session_id == $id and .tabs[0].title == "offline"
  and .tabs[1].ssh_quick_connect == {host: "127.0.0.1", port: $port, username: "nobody"}
  and .tabs[1].title == "typed"' "$config/session.json" >/dev/null ||
  e2e_fail "session.json after the failing run: $(cat "$config/session.json")"

# A program that ends at once with success closes its tab, and Kelvora stays with none.
e2e_start --new -e /bin/true
stays_then_closes "Kelvora" noask

# One that fails at once keeps its tab, which says why; nothing runs in it, so closing asks
# nothing.
e2e_start --new -e /bin/false
stays_then_closes "Kelvora - Term 1" noask
echo "PASS"
