#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# What a screen reader finds in the window, through the real accessibility bus: the program is
# on the bus at every start, every field, list and tree has a name, exactly one object has the
# focus, and the terminal is a terminal named after its tab whose text is what the shell shows.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
source "$(dirname "$0")/atspi.sh"
e2e_setup
atspi_setup
export SHELL=/bin/sh
marker="kelvora-marker-$$"

for run in 1 2 3; do
  e2e_start --new
  win=$(e2e_wait_window "Kelvora - Term 1" 30)
  atspi_wait 30 appears >/dev/null
  if [ $run -lt 3 ]; then
    xdotool windowfocus --sync "$win"
    xdotool key alt+F4
    e2e_wait_exit 20
  fi
done

xdotool windowfocus --sync "$win"
xdotool type --delay 30 "echo $marker"
xdotool key Return
shown=$(atspi_wait 20 terminal "$marker")
grep -q "^terminal 'Term 1'" <<<"$shown" || e2e_fail "the terminal is not named after its tab: $shown"
atspi_wait 20 fields >/dev/null

# Output and typing are announced as they come: inserted text and the caret's moves.
/usr/bin/python3 "$ATSPI_PROBE" events "$marker-again" "$(e2e_scaled 30)" >"$E2E_HOME/events.log" 2>&1 &
probe=$!
e2e_wait_until 20 "the event listener did not start: $(cat "$E2E_HOME/events.log")" \
  grep -q listening "$E2E_HOME/events.log"
xdotool type --delay 30 "echo $marker-again"
xdotool key Return
wait "$probe" || e2e_fail "no text or caret events: $(cat "$E2E_HOME/events.log")"

# The connect form's and the session dialog's fields too.
xdotool key ctrl+shift+s
e2e_wait_window "SSH Connect" 20 >/dev/null
atspi_wait 20 fields >/dev/null
xdotool key Escape
xdotool windowfocus --sync "$win"
atspi_wait 20 press "+ Session" >/dev/null
e2e_wait_window "New SSH Session" 20 >/dev/null
atspi_wait 20 fields >/dev/null
xdotool key Escape

xdotool windowfocus --sync "$win"
xdotool key alt+F4
e2e_wait_exit 20
echo "PASS"
