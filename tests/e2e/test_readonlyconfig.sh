#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# A configuration folder that cannot be written (mounted read-only, which holds even for
# root): the program runs, keeps the change in memory, says so once, and the files stay.
if [ -z "${KELVORA_RO_TEST_NAMESPACE:-}" ]; then
  unshare --mount true 2>/dev/null || { echo "SKIP: no private mount namespace here"; exit 77; }
  export KELVORA_RO_TEST_NAMESPACE=1
  exec unshare --mount --propagation private bash "$0"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/windows.sh"
e2e_setup

config="$XDG_CONFIG_HOME/Kelvora"
mkdir -p "$config"
printf '{\n    "theme": "Nord",\n    "confirm_close_running": false,\n    "auto_save_session": false\n}\n' >"$config/settings.json"
cp "$config/settings.json" "$E2E_HOME/settings.before"
mount --bind "$config" "$config"
mount -o remount,bind,ro "$config"
trap 'umount -l "$config" 2>/dev/null; e2e_cleanup' EXIT
touch "$config/probe" 2>/dev/null && e2e_fail "the folder is still writable"

export SHELL=/bin/sh
e2e_start --new
# The warning box is titled "Kelvora" too, and the automatic update check may store its time
# (and fail) before we zoom: take the main window by its type.
e2e_wait_until 30 "the main window never showed" e2e_has_window "$E2E_APP_PID" NORMAL
win=$(e2e_windows_of "$E2E_APP_PID" NORMAL)
xdotool windowfocus --sync "$win"

# Zooming stores "zoom_level": the write fails and a warning box (a dialog window) says so.
warnings() { e2e_windows_of "$E2E_APP_PID" DIALOG | wc -l; }
# On a loaded machine a key pressed right after the window appears can be lost before the
# window has the focus: press again until the write has been tried (any zoom will do).
for _ in 1 2 3 4; do
  [ "$(warnings)" -ge 1 ] && break
  xdotool windowfocus --sync "$win"
  xdotool key ctrl+shift+equal
  end=$((SECONDS + 5))
  while [ $SECONDS -lt $end ] && [ "$(warnings)" -lt 1 ]; do sleep 0.1; done
done
e2e_wait_until 20 "no warning about the failed write" test "$(warnings)" -eq 1
for _ in 1 2 3 4; do
  [ "$(warnings)" -eq 0 ] && break
  xdotool windowfocus --sync "$(e2e_windows_of "$E2E_APP_PID" DIALOG)" 2>/dev/null || true
  xdotool key Return
  end=$((SECONDS + 5))
  while [ $SECONDS -lt $end ] && [ "$(warnings)" -gt 0 ]; do sleep 0.1; done
done
e2e_wait_until 20 "the warning did not close" test "$(warnings)" -eq 0

# A second failure in the same run stays quiet, and the program goes on working.
xdotool windowfocus --sync "$win"
xdotool key ctrl+shift+equal
xdotool type --delay 30 "echo alive > $E2E_HOME/alive"
xdotool key Return
e2e_wait_file "$E2E_HOME/alive" 20
[ "$(warnings)" -eq 0 ] || e2e_fail "the failure was reported twice"

cmp -s "$config/settings.json" "$E2E_HOME/settings.before" || e2e_fail "settings.json changed"
[ -z "$(ls "$config" | grep -v '^settings.json$')" ] || e2e_fail "files appeared: $(ls "$config")"

xdotool key alt+F4
e2e_wait_exit 20
echo "PASS"
