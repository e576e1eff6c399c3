#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Key-to-screen latency: the time from a key (sent with XTest) to the first frame whose pixels
# change (the first Damage event of the window that differs from the picture before), with
# bash echoing typed letters and the cursor not blinking. Kelvora against a bare terminal on the
# same widget (bench/baseline_terminal.cpp), and against xterm where it is installed; the
# programs take turns in one private X server, KEYS keys a run, RUNS runs each.
#   bench/key_latency.sh [build-dir]          (KEYS=40, RUNS=3 by default)
# Target: Kelvora's median at most 4 ms and its p90 at most 8 ms. Needs python3-xlib.
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/windows.sh"
keys=${KEYS:-40}
runs=${RUNS:-3}
probe="$root/bench/key_latency.py"

cmake --build "$build" -j2 --target kelvora baseline_terminal >/dev/null || exit 1
KELVORA_BIN="$build/bin/kelvora"
baseline="$build/bench/baseline_terminal"
xterm_bin="$(command -v xterm || true)"

e2e_setup
export SHELL=/bin/bash
# A short prompt and no history file: every program shows the same line.
printf 'PS1="$ "\nunset HISTFILE\n' >"$HOME/.bashrc"
mkdir -p "$XDG_CONFIG_HOME/Kelvora"
cat >"$XDG_CONFIG_HOME/Kelvora/settings.json" <<JSON
{ "font_family": "Monospace", "font_size": 11, "cursor_blink": false, "show_splash": false,
  "restore_session": false, "auto_save_session": false, "confirm_close_running": false,
  "last_update_check": $(date +%s) }
JSON

# measure <name> <window-finder> <command...>: one run, its "median p90 min max samples".
measure() {
  local name="$1" finder="$2" pid window result
  shift 2
  "$@" >>"$E2E_HOME/$name.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  e2e_wait_until 60 "$name: no window" "$finder" "$pid" >/dev/null
  window=$("$finder" "$pid" | head -n 1)
  sleep 2 # the first prompt and start-up work settle
  xdotool windowfocus --sync "$window"
  result=$("$probe" "$window" "$keys") || e2e_fail "$name: the probe saw no frame"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$result"
}
# A program's window, failing while it has none.
qt_window() { e2e_windows_of "$1" NORMAL | grep .; }
any_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

declare -A medians p90s
programs=(kelvora baseline)
[ -n "$xterm_bin" ] && programs+=(xterm)
for run in $(seq "$runs"); do
  for name in "${programs[@]}"; do
    echo "run $run: $name..." >&2
    case "$name" in
      kelvora) line=$(measure kelvora qt_window "$KELVORA_BIN" --new) ;;
      baseline) line=$(measure baseline qt_window "$baseline" --steady-cursor) ;;
      xterm) line=$(measure xterm any_window "$xterm_bin" +bc -fa Monospace -fs 11) ;;
    esac
    read -r median p90 _ <<<"$line"
    medians[$name]+=" $median"
    p90s[$name]+=" $p90"
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
printf '%-22s %10s %10s %18s\n' "key to screen, ms" median p90 "median vs baseline"
for name in "${programs[@]}"; do
  m=$(median "${medians[$name]}") p=$(median "${p90s[$name]}")
  printf '%-22s %10s %10s %18s\n' "$name" "$m" "$p" "$(ratio "$m" "$(median "${medians[baseline]}")")"
  printf '%-22s %s | %s\n' "  runs (median | p90)" "${medians[$name]# }" "${p90s[$name]# }"
done
awk -v m="$(median "${medians[kelvora]}")" -v p="$(median "${p90s[kelvora]}")" 'BEGIN {
  printf("target (median <= 4 ms, p90 <= 8 ms): %s\n", (m <= 4 && p <= 8) ? "met" : "missed") }'
