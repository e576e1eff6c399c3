# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The desktop's accessibility bus for whole-program tests, set up so that the program is on it
# at every start. Source it after lib.sh, call atspi_setup after e2e_setup and before e2e_start.
#
# Qt takes the bus's address from the X server's root window (AT_SPI_BUS) before it asks the
# session bus, and keeps the first connection it made: an address left there by a launcher that
# is gone (one that lost the race for the bus's name to a second launcher started on demand,
# or one of an earlier run on the same server) leaves the program cut off for good
# ("Error in contacting registry ... Disconnected"). So: no stale address on the server, one
# launcher, started before anything asks for it, and the registry up on its bus before the
# program starts.

ATSPI_PROBE="$(dirname "${BASH_SOURCE[0]}")/atspi_probe.py"

atspi_setup() {
  local out end address
  xprop -root -remove AT_SPI_BUS 2>/dev/null || true
  out="$(dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1)" || e2e_fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$out")"
  E2E_PIDS+=("$(sed -n 2p <<<"$out")")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >>"$E2E_HOME/atspi.log" 2>&1 &
  E2E_PIDS+=($!)
  end=$((SECONDS + $(e2e_scaled 20)))
  address=""
  until [ -n "$address" ] && [ "$(xprop -root AT_SPI_BUS 2>/dev/null | sed -n 's/.* = "\(.*\)"$/\1/p')" = "$address" ]; do
    [ $SECONDS -lt $end ] || e2e_fail "the accessibility bus did not start"
    sleep 0.1
    address="$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ' || true)"
  done
  export AT_SPI_BUS_ADDRESS="$address"
  /usr/libexec/at-spi2-registryd >>"$E2E_HOME/atspi.log" 2>&1 &
  E2E_PIDS+=($!)
  until dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry 2>/dev/null | grep -q true; do
    [ $SECONDS -lt $end ] || e2e_fail "the accessibility registry did not start"
    sleep 0.1
  done
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Asks the probe (see atspi_probe.py) in a fresh process until it answers yes; fails with its
# last answer after the timeout in seconds (first argument).
atspi_wait() {
  local timeout end answer
  timeout=$(e2e_scaled "$1")
  shift
  end=$((SECONDS + timeout))
  until answer="$(/usr/bin/python3 "$ATSPI_PROBE" "$@" 2>&1)"; do
    [ $SECONDS -lt $end ] || e2e_fail "accessibility probe '$*' after ${timeout}s:
$answer"
    sleep 0.3
  done
  printf '%s\n' "$answer"
}
