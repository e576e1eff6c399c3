#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Kelvora against a bare terminal on the same widget (bench/baseline_terminal.cpp), one after
# the other in the same private X server, with the same font and scrollback:
#   - CPU time over 20 idle seconds once the window shows (/proc/<pid>/stat utime+stime, and
#     the finer per-thread schedstat), with the number of context switches (wake-ups);
#   - the time for `cat` of a 40 MB text file to finish inside the terminal;
#   - resident memory with 1 and with 10 tabs, and with 10 panes in one tab;
#   - the time to a usable window: from the start of the process until a key typed into its
#     window reaches the first tab's program, for Kelvora with and without its splash.
# ONLY=startup measures the start-up alone (STARTUP_RUNS=5 by default).
# Kelvora leaves Qt's OpenGL stack unloaded; the baseline starts as any Qt program does, with
# it. Memory is also measured like for like, with the baseline started without OpenGL too:
# the difference there is what Kelvora's window, sidebar, menus and styles cost.
#   bench/side_by_side.sh [build-dir]        (IDLE_SECONDS=20, RUNS=3,
#                                            SCROLLBACK=10000 by default; RUNS=0 STARTUP_RUNS=0:
#                                            memory only)
# Targets: idle CPU at most twice the baseline's; cat time within 10 %; memory with one tab
# and per further tab within 5 %; a further pane no dearer than a further tab. Start-up is
# reported, with no target of its own.
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/windows.sh"
idle_seconds=${IDLE_SECONDS:-20}
runs=${RUNS:-3}
only=${ONLY:-}
startup_runs=${STARTUP_RUNS:-5}
# Kelvora's default scrollback; SCROLLBACK=n measures another (both programs get it).
history=${SCROLLBACK:-10000}

cmake --build "$build" -j2 --target kelvora baseline_terminal >/dev/null || exit 1
KELVORA_BIN="$build/bin/kelvora"
baseline="$build/bench/baseline_terminal"

e2e_setup
export SHELL=/bin/bash
bench="$E2E_HOME/bench"
mkdir -p "$bench" "$XDG_CONFIG_HOME/Kelvora"
# Same scrollback and font as the baseline; no update check, no restored tabs.
write_settings() {
  cat >"$XDG_CONFIG_HOME/Kelvora/settings.json" <<JSON
{ "scrollback_lines": $history, "font_family": "Monospace", "font_size": 11,
  "restore_session": false, "auto_save_session": false, "confirm_close_running": false,
  "show_splash": $1, "last_update_check": $(date +%s) }
JSON
}
write_settings true

# 40 MiB of printable lines.
awk -v size=$((40 * 1024 * 1024)) 'BEGIN {
  line = "the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUV"
  for (i = 0; n + 90 <= size; i++) { s = sprintf("%08d %s\n", i, line); printf "%s", s; n += length(s) }
  printf "%0*d\n", size - n - 1, 0 }' >"$bench/big.txt"

# The first terminal runs this: it blocks (no polling) until told to go, then times the cat.
cat >"$bench/cat-run" <<SCRIPT
#!/bin/bash
read -r _ <"$bench/go"
start=\$(date +%s.%N)
cat "$bench/big.txt"
end=\$(date +%s.%N)
echo "\$start \$end" >"$bench/done.tmp" && mv "$bench/done.tmp" "$bench/done"
exec /bin/bash
SCRIPT
chmod +x "$bench/cat-run"

# CPU time of all threads in nanoseconds, and their context switches.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
children() { ls /proc/"$1"/task/*/children >/dev/null 2>&1 && cat /proc/"$1"/task/*/children | wc -w; }
has_children() { [ "$(children "$1")" -ge "$2" ]; }

stop_app() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

wait_ready() {
  e2e_wait_until 60 "$1: no window" e2e_has_window "$2" NORMAL
  e2e_wait_until 60 "$1: the splash is still up" e2e_has_no_window "$2" UTILITY
  sleep 3 # let start-up work settle
}

# measure_idle_and_cat <name> <pid>: a fresh program whose first terminal runs cat-run.
measure_idle_and_cat() {
  local name="$1" pid="$2" t0 n0 c0 t1 n1 c1
  wait_ready "$name" "$pid"
  t0=$(ticks "$pid") n0=$(cpu_ns "$pid") c0=$(switches "$pid")
  sleep "$idle_seconds"
  t1=$(ticks "$pid") n1=$(cpu_ns "$pid") c1=$(switches "$pid")
  idle_ticks[$name]+=" $((t1 - t0))"
  idle_ms[$name]+=" $(((n1 - n0) / 1000000))"
  idle_switches[$name]+=" $((c1 - c0))"

  rm -f "$bench/done"
  echo go >"$bench/go"
  e2e_wait_until 900 "$name: cat did not finish" test -e "$bench/done"
  cat_s[$name]+=" $(awk '{ printf "%.2f", $2 - $1 }' "$bench/done")"
  stop_app "$pid"
}

# measure_tabs <name> <pid>: resident memory with one tab, then with ten (Ctrl+Shift+T in both).
measure_tabs() {
  local name="$1" pid="$2"
  wait_ready "$name" "$pid"
  rss1[$name]=$(rss_kib "$pid")
  xdotool windowfocus --sync "$(e2e_windows_of "$pid" NORMAL)"
  for _ in 1 2 3 4 5 6 7 8 9; do xdotool key ctrl+shift+t; done
  e2e_wait_until 60 "$name: 10 shells did not start" has_children "$pid" 10
  sleep 3
  rss10[$name]=$(rss_kib "$pid")
  stop_app "$pid"
}

# measure_splits <pid>: Kelvora's resident memory with one pane, then with ten in that tab
# (Ctrl+Shift+E and Ctrl+Shift+O, five each): a pane should cost what a tab costs.
measure_splits() {
  local pid="$1"
  wait_ready kelvora "$pid"
  split1=$(rss_kib "$pid")
  xdotool windowfocus --sync "$(e2e_windows_of "$pid" NORMAL)"
  for key in e o e o e o e o e; do xdotool key "ctrl+shift+$key"; done
  e2e_wait_until 60 "kelvora: 10 pane shells did not start" has_children "$pid" 10
  sleep 3
  split10=$(rss_kib "$pid")
  stop_app "$pid"
}

start_baseline() {
  "$baseline" --history "$history" "$@" >>"$E2E_HOME/baseline.log" 2>&1 &
  baseline_pid=$!
  E2E_PIDS+=($baseline_pid)
}

# The first terminal of a start-up run: waits for one line (a key typed into the window), then
# notes the time it came.
cat >"$bench/ready-run" <<SCRIPT
#!/bin/bash
read -r _
date +%s%N >"$bench/ready.tmp" && mv "$bench/ready.tmp" "$bench/ready"
exec /bin/bash
SCRIPT
chmod +x "$bench/ready-run"

# measure_startup <name> <command...>: milliseconds from the start of the process until
# Return, typed into its window as soon as that shows, reaches the first terminal's program.
measure_startup() {
  local name="$1" start pid window
  shift
  rm -f "$bench/ready"
  start=$(date +%s%N)
  "$@" >>"$E2E_HOME/startup.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  until window=$(e2e_windows_of "$pid" NORMAL) && [ -n "$window" ]; do
    kill -0 "$pid" 2>/dev/null || e2e_fail "$name: ended without a window"
    sleep 0.01
  done
  xdotool windowfocus --sync "$window" key Return
  e2e_wait_until 60 "$name: the key did not reach the first terminal" test -e "$bench/ready"
  startup_ms[$name]+=" $((($(cat "$bench/ready") - start) / 1000000))"
  stop_app "$pid"
}

declare -A idle_ticks idle_ms idle_switches rss1 rss10 cat_s startup_ms
split1=0 split10=0
mkfifo "$bench/go"

# The programs take turns, so a change in the machine's load falls on all of them alike.
for run in $(seq "$startup_runs"); do
  echo "start-up, run $run..." >&2
  write_settings true
  measure_startup splash "$KELVORA_BIN" --new -e "$bench/ready-run"
  write_settings false
  measure_startup nosplash "$KELVORA_BIN" --new -e "$bench/ready-run"
  measure_startup baseline "$baseline" --history "$history" -e "$bench/ready-run"
  QT_XCB_GL_INTEGRATION=none measure_startup bare "$baseline" --history "$history" -e "$bench/ready-run"
done
write_settings true

[ "$only" = startup ] && runs=0
for run in $(seq "$runs"); do
  echo "idle and cat, run $run: Kelvora..." >&2
  e2e_start --new -e "$bench/cat-run"
  measure_idle_and_cat kelvora "$E2E_APP_PID"
  echo "idle and cat, run $run: baseline..." >&2
  start_baseline -e "$bench/cat-run"
  measure_idle_and_cat baseline "$baseline_pid"
done

if [ "$only" != startup ]; then
  echo "memory: Kelvora..." >&2
  e2e_start --new
  measure_tabs kelvora "$E2E_APP_PID"
  echo "memory: Kelvora, panes..." >&2
  e2e_start --new
  measure_splits "$E2E_APP_PID"
  echo "memory: baseline..." >&2
  start_baseline
  measure_tabs baseline "$baseline_pid"
  echo "memory: baseline without OpenGL..." >&2
  QT_XCB_GL_INTEGRATION=none start_baseline
  measure_tabs bare "$baseline_pid"
fi

# The machines are noisy: medians of the runs, with every run's figure beside them.
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
per_tab() { echo $(((${rss10[$1]} - ${rss1[$1]}) / 9)); }
printf '%-34s %12s %12s %8s\n' "(scrollback $history lines)" kelvora baseline ratio
row() { printf '%-34s %12s %12s %8s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")"; }
runs_row() {
  row "$1" "$(median "$2")" "$(median "$3")"
  [ "$(wc -w <<<"$2")" -gt 1 ] && printf '%-34s %12s | %s\n' "  runs" "${2# }" "${3# }"
  return 0
}
if [ "$runs" -gt 0 ]; then
  runs_row "idle CPU over ${idle_seconds} s, ms" "${idle_ms[kelvora]}" "${idle_ms[baseline]}"
  runs_row "idle CPU over ${idle_seconds} s, ticks" "${idle_ticks[kelvora]}" "${idle_ticks[baseline]}"
  runs_row "idle context switches" "${idle_switches[kelvora]}" "${idle_switches[baseline]}"
  runs_row "cat 40 MiB, s" "${cat_s[kelvora]}" "${cat_s[baseline]}"
fi
if [ "$startup_runs" -gt 0 ]; then
  runs_row "usable window with splash, ms" "${startup_ms[splash]}" "${startup_ms[baseline]}"
  runs_row "usable window without splash, ms" "${startup_ms[nosplash]}" "${startup_ms[baseline]}"
  runs_row "  bare widget without OpenGL, ms" "${startup_ms[bare]}" "${startup_ms[baseline]}"
  echo "like for like, both without OpenGL:"
  row "usable window without splash, ms" "$(median "${startup_ms[nosplash]}")" "$(median "${startup_ms[bare]}")"
fi
[ "$only" = startup ] && exit 0
row "RSS with 1 tab, KiB" "${rss1[kelvora]}" "${rss1[baseline]}"
row "RSS with 10 tabs, KiB" "${rss10[kelvora]}" "${rss10[baseline]}"
row "RSS per extra tab, KiB" "$(per_tab kelvora)" "$(per_tab baseline)"
printf '%-34s %12s\n' "RSS with 10 panes in 1 tab, KiB" "$split10"
per_pane=$(((split10 - split1) / 9))
printf '%-34s %12s %12s %8s\n' "RSS per extra pane, KiB" "$per_pane" "(per tab)" "$(ratio "$per_pane" "$(per_tab kelvora)")"
# The memory targets, spelt out: each at most 5 % over the baseline, judged on the figures
# themselves, not on the rounded ratios above.
verdict() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    verdict = (b > 0 && a <= 1.05 * b) ? "met" : "missed"
    printf("%s (ratio %.3f)", verdict, (b > 0) ? a / b : 0) }'
}
printf 'memory within 5 %% of the baseline: 1 tab %s, per extra tab %s\n' \
  "$(verdict "${rss1[kelvora]}" "${rss1[baseline]}")" "$(verdict "$(per_tab kelvora)" "$(per_tab baseline)")"
echo "like for like, the baseline also without OpenGL:"
row "RSS with 1 tab, KiB" "${rss1[kelvora]}" "${rss1[bare]}"
row "RSS per extra tab, KiB" "$(per_tab kelvora)" "$(per_tab bare)"
printf 'memory within 5 %% of the baseline without OpenGL: 1 tab %s, per extra tab %s\n' \
  "$(verdict "${rss1[kelvora]}" "${rss1[bare]}")" "$(verdict "$(per_tab kelvora)" "$(per_tab bare)")"
