#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# A 1 GiB upload over the loopback: plain scp against Kelvora's transfer code (sftp in batch
# mode, temporary name, rename, progress polling; bench/upload_driver.cpp), to the same
# private sshd on 127.0.0.1, taking turns, best of RUNS each. Reports the throughput ratio and
# how much the uploading process's resident memory grew.
#   bench/upload_throughput.sh [build-dir]     (RUNS=3, SIZE_MIB=1024 by default)
# Targets: at least 80 % of scp's throughput; resident memory growing less than 20 MiB.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs=${RUNS:-3}
size_mib=${SIZE_MIB:-1024}

cmake --build "$build" -j2 --target upload_driver >/dev/null
driver="$build/bench/upload_driver"

work="$(mktemp -d /tmp/kelvora-upload-bench-XXXXXX)"
sshd_pid=""
cleanup() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
mkdir -p "$work/remote" /run/sshd 2>/dev/null || mkdir -p "$work/remote"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
AllowUsers $(id -un)
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
CONF
echo "[127.0.0.1]:$port $(cat "$work/host_key.pub")" >"$work/known_hosts"
cat >"$work/client_config" <<CONF
Host *
  IdentityFile $work/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $work/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  ControlMaster no
  ControlPath none
CONF
/usr/sbin/sshd -D -f "$work/sshd_config" -E "$work/sshd.log" &
sshd_pid=$!
for _ in $(seq 100); do
  ssh -F "$work/client_config" -p "$port" 127.0.0.1 true 2>/dev/null && break
  sleep 0.1
done

echo "making a ${size_mib} MiB file of random bytes..."
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/upload.bin"
bytes=$(stat -c %s "$work/upload.bin")

# Arithmetic in awk, which every machine has.
calc() { awk "BEGIN { print $* }"; }
less() { awk "BEGIN { exit !($1 < $2) }"; }

best_scp=""
best_kelvora=""
growth_max=0
for run in $(seq "$runs"); do
  rm -f "$work/remote/"*
  start=$(date +%s.%N)
  scp -q -F "$work/client_config" -P "$port" "$work/upload.bin" "127.0.0.1:$work/remote/by-scp.bin"
  end=$(date +%s.%N)
  scp_seconds=$(calc "$end - $start")
  cmp -s "$work/upload.bin" "$work/remote/by-scp.bin" || { echo "scp copy differs"; exit 1; }
  rm -f "$work/remote/"*

  line=$("$driver" "$work/upload.bin" "$work/remote/by-kelvora.bin" -F "$work/client_config" -p "$port" 127.0.0.1)
  cmp -s "$work/upload.bin" "$work/remote/by-kelvora.bin" || { echo "Kelvora's copy differs: $line"; exit 1; }
  kelvora_seconds=$(sed -E 's/.*seconds=([0-9.e+-]+).*/\1/' <<<"$line")
  start_kib=$(sed -E 's/.*rss_start_kib=([0-9]+).*/\1/' <<<"$line")
  peak_kib=$(sed -E 's/.*rss_peak_kib=([0-9]+).*/\1/' <<<"$line")
  growth=$((peak_kib - start_kib))
  [ "$growth" -gt "$growth_max" ] && growth_max=$growth
  printf 'run %d: scp %.2f s (%.0f MiB/s), Kelvora %.2f s (%.0f MiB/s), RSS %d -> %d KiB\n' "$run" \
    "$scp_seconds" "$(calc "$bytes / 1048576 / $scp_seconds")" \
    "$kelvora_seconds" "$(calc "$bytes / 1048576 / $kelvora_seconds")" "$start_kib" "$peak_kib"
  if [ -z "$best_scp" ] || less "$scp_seconds" "$best_scp"; then best_scp=$scp_seconds; fi
  if [ -z "$best_kelvora" ] || less "$kelvora_seconds" "$best_kelvora"; then
    best_kelvora=$kelvora_seconds
  fi
done

ratio=$(calc "$best_scp / $best_kelvora")
printf 'throughput: Kelvora reaches %.0f %% of scp (best of %d: %.2f s against %.2f s; target >= 80 %%)\n' \
  "$(calc "$ratio * 100")" "$runs" "$best_kelvora" "$best_scp"
printf 'resident memory growth during the upload: %d KiB at most (target < 20480 KiB)\n' "$growth_max"
