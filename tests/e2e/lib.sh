# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Helpers for whole-program tests: a private X server, a private HOME, and waiting on windows.
# Source it, then call e2e_setup. Everything started here is stopped on exit.
set -euo pipefail

E2E_PIDS=()

# A deadline in seconds, stretched by KELVORA_TEST_TIMEOUT_FACTOR (a whole number; the sanitizer
# build sets it), so that a slow build alone fails nothing. Every wait below goes through it.
e2e_scaled() {
  local factor="${KELVORA_TEST_TIMEOUT_FACTOR:-1}"
  case "$factor" in '' | *[!0-9]* | 0) factor=1 ;; esac
  echo $(($1 * factor))
}

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${E2E_HOME:-}" ] && [ -s "$E2E_HOME/kelvora.log" ]; then
    echo "--- last lines of kelvora's output:" >&2
    grep -v XGetInputFocus "$E2E_HOME/kelvora.log" | tail -n 30 >&2
  fi
  if [ -n "${DISPLAY:-}" ] && [ -n "${E2E_HOME:-}" ]; then
    import -window root "$E2E_HOME/failure.png" 2>/dev/null && echo "screenshot: $E2E_HOME/failure.png" >&2
  fi
  exit 1
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "${E2E_HOME:-}" ] && [ "${E2E_KEEP:-0}" != 1 ]; then rm -rf "$E2E_HOME"; fi
}

# Starts Xvfb on a free display and points HOME/XDG at a fresh folder ($E2E_HOME).
e2e_setup() {
  E2E_HOME="$(mktemp -d /tmp/kelvora-e2e.XXXXXX)"
  export HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_HOME/.config" XDG_DATA_HOME="$E2E_HOME/.local/share"
  export XDG_CACHE_HOME="$E2E_HOME/.cache" XDG_RUNTIME_DIR="$E2E_HOME/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  trap e2e_cleanup EXIT
  # Each test takes a display number under a lock of its own (released with the script,
  # however it ends), so two tests starting at once never share a server; a number some
  # other server already answers on is skipped.
  local number pid end
  for number in $(seq 20 99); do
    exec {E2E_DISPLAY_LOCK}>"/tmp/.kelvora-display-$number.lock"
    if ! flock -n "$E2E_DISPLAY_LOCK"; then
      exec {E2E_DISPLAY_LOCK}>&-
      continue
    fi
    if xdpyinfo -display ":$number" >/dev/null 2>&1; then
      exec {E2E_DISPLAY_LOCK}>&-
      continue
    fi
    # -noreset: a server resetting after its last client left refuses the next one for a moment,
    # and tests start the program several times on one server.
    Xvfb ":$number" -screen 0 "${E2E_SCREEN:-1280x800x24}" -nolisten tcp -noreset 2>>"$E2E_HOME/xvfb.log" &
    pid=$!
    E2E_PIDS+=($pid)
    end=$((SECONDS + $(e2e_scaled 30)))
    while [ $SECONDS -lt $end ] && kill -0 "$pid" 2>/dev/null; do
      if xdpyinfo -display ":$number" >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    exec {E2E_DISPLAY_LOCK}>&-
  done
  e2e_fail "Xvfb did not start"
}

# Starts the program in the background ($E2E_APP_PID); arguments go to kelvora.
e2e_start() {
  # The server must answer first: a program that finds no display gives up at once.
  local end=$((SECONDS + $(e2e_scaled 10)))
  until xdpyinfo >/dev/null 2>&1 || [ $SECONDS -ge $end ]; do sleep 0.1; done
  "$KELVORA_BIN" "$@" >"$E2E_HOME/kelvora.log" 2>&1 &
  E2E_APP_PID=$!
  E2E_PIDS+=($E2E_APP_PID)
}

# The first window type of a window: NORMAL, DIALOG, UTILITY (Qt::Tool, e.g. the splash)...
# Qt lists fallback types after the first one.
e2e_window_type() {
  xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/.*= _NET_WM_WINDOW_TYPE_\([A-Z_]*\).*/\1/p'
}

# Waits until a visible window with exactly this title exists; prints its id. The splash
# carries the program's name too, so utility windows do not count.
e2e_wait_window() {
  local title="$1" timeout id
  timeout=$(e2e_scaled "${2:-30}")
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    for id in $(xdotool search --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][().*^$+?{}|\\]/\\&/g')\$" 2>/dev/null || true); do
      # A window that vanishes while we look has no type any more: skip it as well.
      case "$(e2e_window_type "$id")" in
        "" | UTILITY) ;;
        *) echo "$id"; return 0 ;;
      esac
    done
    sleep 0.1
  done
  e2e_fail "no window titled '$title' within ${timeout}s"
}

# Waits until a file exists (and is not empty).
e2e_wait_file() {
  local file="$1" timeout
  timeout=$(e2e_scaled "${2:-30}")
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  e2e_fail "file $file did not appear within ${timeout}s"
}

# Waits until the program has exited; fails after the timeout.
e2e_wait_exit() {
  local timeout
  timeout=$(e2e_scaled "${1:-30}")
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$E2E_APP_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  e2e_fail "kelvora did not exit within ${timeout}s"
}
