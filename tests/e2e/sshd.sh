# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# A real sshd on 127.0.0.1 for whole-program tests. Source after lib.sh and e2e_setup.
# e2e_start_sshd sets E2E_SSH_PORT, E2E_SSH_USER and E2E_SSH_KEY, and puts an `ssh` wrapper
# first on PATH that connects through a private client configuration, so the real
# ~/.ssh (known hosts, config, agent) is never read or written.

e2e_start_sshd() {
  local d="$E2E_HOME/sshd" real_ssh port attempt
  real_ssh="$(command -v ssh)" || e2e_fail "ssh is not installed"
  [ -x /usr/sbin/sshd ] || e2e_fail "sshd is not installed"
  mkdir -p "$d/bin"
  [ "$(id -u)" = 0 ] && mkdir -p /run/sshd
  ssh-keygen -q -t ed25519 -N '' -C kelvora-e2e-host -f "$d/host_key"
  ssh-keygen -q -t ed25519 -N '' -C kelvora-e2e-user -f "$d/user_key"
  cp "$d/user_key.pub" "$d/authorized_keys" && chmod 600 "$d/authorized_keys"
  E2E_SSH_USER="$(id -un)"
  E2E_SSH_KEY="$d/user_key"

  mkdir -p "$d/remote-home"
  for attempt in 1 2 3 4 5; do
    # A port that is taken makes sshd exit at once; then the next attempt takes another.
    port=$(shuf -i 20000-60999 -n 1)
    # The remote side runs plain sh in a home of its own: no rc files (the login shell reads
    # them before the forced command) and no history written into the real home.
    cat >"$d/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $d/host_key
PidFile $d/sshd.pid
AuthorizedKeysFile $d/authorized_keys
AllowUsers $E2E_SSH_USER
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
PrintLastLog no
X11Forwarding no
AllowTcpForwarding no
AllowAgentForwarding no
ForceCommand exec /bin/sh -i
SetEnv HOME=$d/remote-home
LogLevel INFO
CONF
    : >"$d/sshd.log"
    /usr/sbin/sshd -D -e -f "$d/sshd_config" 2>"$d/sshd.log" &
    E2E_PIDS+=($!)
    local end=$((SECONDS + $(e2e_scaled 30)))
    while [ $SECONDS -lt $end ] && kill -0 "${E2E_PIDS[-1]}" 2>/dev/null; do
      if grep -q "Server listening on 127.0.0.1 port $port" "$d/sshd.log"; then
        E2E_SSH_PORT=$port
        break 2
      fi
      sleep 0.1
    done
  done
  [ -n "${E2E_SSH_PORT:-}" ] || e2e_fail "sshd did not start: $(cat "$d/sshd.log")"

  echo "[127.0.0.1]:$E2E_SSH_PORT $(cat "$d/host_key.pub")" >"$d/known_hosts"
  # The test's own ~/.ssh/config is read as ssh reads the user's, before the defaults.
  cat >"$d/ssh_config" <<CONF
Include $HOME/.ssh/config
Host *
  UserKnownHostsFile $d/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  CheckHostIP no
  UpdateHostKeys no
  IdentityAgent none
  IdentitiesOnly yes
  BatchMode yes
  ControlMaster no
  ControlPath none
CONF
  printf '#!/bin/sh\nexec "%s" -F "%s" "$@"\n' "$real_ssh" "$d/ssh_config" >"$d/bin/ssh"
  chmod +x "$d/bin/ssh"
  export PATH="$d/bin:$PATH"
  E2E_SSHD_LOG="$d/sshd.log"
}

# The number of logins sshd accepted so far.
e2e_ssh_logins() {
  grep -c "Accepted publickey" "$E2E_SSHD_LOG" || true
}

# Settings for a profile whose SSH tabs log in with the test key and that closes without asking.
e2e_ssh_settings() {
  mkdir -p "$XDG_CONFIG_HOME/Kelvora"
  cat >"$XDG_CONFIG_HOME/Kelvora/settings.json" <<JSON
{"confirm_close_running": false, "auto_save_session": false, "default_ssh_identity_file": "$E2E_SSH_KEY"}
JSON
}
