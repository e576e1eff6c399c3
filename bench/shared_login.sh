#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# A split of a connected SSH session against a fresh login, to the same sshd on 127.0.0.1:
# the time from starting ssh, with the arguments Kelvora gives a pane (sshLaunch: a terminal,
# the key, the timeouts, and ControlMaster=auto/ControlPath/ControlPersist in a private
# folder), until the remote shell's prompt comes back, RUNS times each (default 15). The fresh
# logins go with sharing off (grace 0: no Control options); the splits ride the master that
# a first pane made. Reports the medians and their ratio.
#   bench/shared_login.sh                    (RUNS=15)
# Target: the split at least 3x faster than the fresh login.
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/sshd.sh"
runs=${RUNS:-15}

e2e_setup
e2e_start_sshd
control="$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/kelvora-ssh-XXXXXX")"
chmod 700 "$control"
common=(-p "$E2E_SSH_PORT" -i "$E2E_SSH_KEY" -o ConnectTimeout=15 -o ServerAliveInterval=30)
shared=(-o ControlMaster=auto -o "ControlPath=$control/bench" -o ControlPersist=60s)
destination="$E2E_SSH_USER@127.0.0.1"

# Milliseconds from starting ssh until the remote shell answers its first line (the test
# sshd runs `sh -i` for every login), then it leaves. The terminal echoes the typed line
# at once; only the shell's answer has the sum worked out.
time_to_prompt() {
  local start end
  start=$(date +%s%N)
  # -tt as a pane's terminal. The clock stops at the answer, not when ssh has closed.
  end=$(printf 'echo KELVORA-$((20+22))\nexit\n' | ssh -tt "$@" "$destination" 2>/dev/null |
    { grep -q -m1 KELVORA-42 && date +%s%N; })
  [ -n "$end" ] || e2e_fail "no prompt from ssh $*"
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

fresh=()
split=()
for ((i = 0; i < runs; i++)); do
  fresh+=("$(time_to_prompt "${common[@]}")")
done
# The first pane: it logs in and leaves the master behind for the others.
time_to_prompt "${common[@]}" "${shared[@]}" >/dev/null
for ((i = 0; i < runs; i++)); do
  split+=("$(time_to_prompt "${common[@]}" "${shared[@]}")")
done
ssh -F /dev/null -o "ControlPath=$control/bench" -O exit x 2>/dev/null
rm -rf "$control"

fresh_median=$(printf '%s\n' "${fresh[@]}" | median)
split_median=$(printf '%s\n' "${split[@]}" | median)
echo "fresh login to prompt: median ${fresh_median} ms over $runs (${fresh[*]})"
echo "split of a connected session to prompt: median ${split_median} ms over $runs (${split[*]})"
awk -v f="$fresh_median" -v s="$split_median" 'BEGIN {
  r = s > 0 ? f / s : 0
  verdict = (r >= 3) ? "met" : "NOT met"
  printf "ratio fresh/split: %.1fx (target at least 3x): %s\n", r, verdict }'
