# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Helpers for whole-program runs in a private X server; sourced by e2e tests and benchmarks.
# Needs Xvfb, xdotool and xprop (x11-utils).

# Runs a command until it succeeds or `timeout` seconds pass: wait_for <timeout> <command...>
wait_for() {
  local timeout=$1
  shift
  local end=$((SECONDS + timeout))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

# Starts Xvfb on a free display (Xvfb picks it itself) and exports DISPLAY.
# Sets XVFB_PID; stop it with stop_xvfb.
start_xvfb() {
  local dir
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
  XVFB_PID=$!
  if ! wait_for 30 test -s "$dir/display"; then
    cat "$dir/log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
  rm -rf "$dir"
}

# Ends a process started by this shell and reaps it; quiet when it is gone already.
stop_process() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

stop_xvfb() {
  stop_process "${XVFB_PID:-}"
  XVFB_PID=
}

# Prints the mapped top-level windows of a process whose window type is the given one
# (NORMAL for main windows, UTILITY for Qt::Tool windows such as the splash). Qt lists
# fallback types after the first, so only the first counts.
windows_of() {
  local pid=$1 type=$2 id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "= _NET_WM_WINDOW_TYPE_$type\b" && echo "$id"
  done
  return 0
}

has_window() { [ -n "$(windows_of "$1" "$2")" ]; }
has_no_window() { [ -z "$(windows_of "$1" "$2")" ]; }

# Sum of user and system CPU time of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Resident memory of a process in KiB.
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
