# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Finding a process's windows by their type; source after lib.sh.

# Prints the mapped top-level windows of a process whose first window type is the given one
# (NORMAL for the main window, UTILITY for the splash), one id a line.
e2e_windows_of() {
  local pid="$1" type="$2" id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    if [ "$(e2e_window_type "$id")" = "$type" ]; then echo "$id"; fi
  done
  return 0
}

e2e_has_window() { [ -n "$(e2e_windows_of "$1" "$2")" ]; }
e2e_has_no_window() { [ -z "$(e2e_windows_of "$1" "$2")" ]; }

# Waits until a command succeeds: e2e_wait_until <timeout> <message> <command...>
e2e_wait_until() {
  local timeout message="$2"
  timeout=$(e2e_scaled "$1")
  shift 2
  local end=$((SECONDS + timeout))
  until "$@"; do
    [ $SECONDS -lt $end ] || e2e_fail "$message (after ${timeout}s)"
    sleep 0.1
  done
}
