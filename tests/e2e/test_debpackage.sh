#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
#
# The Debian package installed as a user installs it: apt-get takes the .deb built by cpack,
# `kelvora` runs from PATH, the installed program colours its terminal from the installed
# colour schemes, and removing the package takes it all away again.
#
# The package goes into the real system, so only one run at a time (a lock), and /opt is a
# private tmpfs in a mount namespace of this test: no other program on the machine sees the
# installed tree while it exists.
set -euo pipefail
build="${KELVORA_BUILD_DIR:?}"
source_dir="${KELVORA_SOURCE_DIR:?}"
app_id=com.quillmark.Kelvora
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${KELVORA_DEB_TEST_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "installing a package needs root or password-less sudo"
    exec sudo -n --preserve-env=KELVORA_BUILD_DIR,KELVORA_SOURCE_DIR,KELVORA_BIN bash "$0"
  fi
  exec 9>/tmp/kelvora-debpackage-test.lock
  flock -w 300 9 || fail "another run of this test holds /tmp/kelvora-debpackage-test.lock"
  if dpkg-query -W -f='${Status}' kelvora 2>/dev/null | grep -q 'ok installed'; then
    skip "a kelvora package is installed on this machine; leaving it alone (dpkg --purge kelvora)"
  fi
  for f in /usr/bin/kelvora "/usr/share/applications/$app_id.desktop"; do
    [ ! -e "$f" ] && [ ! -L "$f" ] || skip "$f exists on this machine; leaving it alone"
  done
  command -v unshare >/dev/null || skip "unshare is missing"
  export KELVORA_DEB_TEST_NAMESPACE=1
  exec unshare --mount --propagation private bash "$0"
fi

mount -t tmpfs -o mode=0755 kelvora-test-opt /opt
work="$(mktemp -d)"
app_pid=""
xvfb_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' kelvora 2>/dev/null | grep -q 'ok installed'; then
    dpkg --purge kelvora >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/deb/kelvora_*.deb)"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }

[ "$(command -v kelvora)" = /usr/bin/kelvora ] || fail "kelvora is not on PATH"
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
out="$(QT_QPA_PLATFORM=offscreen kelvora --version 2>/dev/null)"
[ "$out" = "Kelvora $version" ] || fail "kelvora --version printed '$out'"

# Every fallback the program has under its prefix is in place.
[ -f "$prefix/resources/Kelvora.svg" ] || fail "$prefix/resources/Kelvora.svg missing"
[ ! -f "$source_dir/resources/kel-logo.png" ] || [ -f "$prefix/resources/kel-logo.png" ] ||
  fail "$prefix/resources/kel-logo.png missing"
for scheme in "$source_dir"/resources/colorschemes/*.colorscheme; do
  [ -e "$scheme" ] || continue
  [ -f "$prefix/colorschemes/${scheme##*/}" ] || fail "$prefix/colorschemes/${scheme##*/} missing"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "icon missing"
[ -f "/usr/share/metainfo/$app_id.metainfo.xml" ] || fail "AppStream file missing"

# The installed program, started from PATH on a display, paints its terminal in the colours
# of the Nord scheme from the installed folder.
scheme_file="$prefix/colorschemes/KelvoraNord.colorscheme"
if [ -f "$scheme_file" ]; then
  background="$(awk -F= '/^\[/{section=$0} section=="[Background]" && $1=="Color"{print $2; exit}' "$scheme_file")"
  expected="$(IFS=,; set -- $background; printf '#%02X%02X%02X' "$1" "$2" "$3")"
  mkdir -p "$XDG_CONFIG_HOME/Kelvora"
  echo '{ "theme": "Nord" }' >"$XDG_CONFIG_HOME/Kelvora/settings.json"

  exec 8>"$work/display"
  Xvfb -displayfd 8 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; read -rt 0.1 <> <(:) || true; done
  export DISPLAY=":$(head -n1 "$work/display")"
  [ "$DISPLAY" != ":" ] || fail "Xvfb did not start"
  unset QT_QPA_PLATFORM

  kelvora --new >"$work/kelvora.log" 2>&1 &
  app_pid=$!
  window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Kelvora' | head -n1)" ||
    { cat "$work/kelvora.log"; fail "no Kelvora window"; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Inside the terminal area, away from the sidebar, the prompt and the status bar.
  px=$((X + WIDTH * 3 / 4))
  py=$((Y + HEIGHT * 2 / 3))
  seen=""
  for _ in $(seq 60); do
    import -window root "$work/shot.png"
    seen="$(convert "$work/shot.png" -crop "1x1+$px+$py" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1)"
    [ "$seen" = "$expected" ] && break
    read -rt 0.5 <> <(:) || true
  done
  [ "$seen" = "$expected" ] || fail "terminal background $seen at $px,$py, expected $expected"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
else
  echo "No colour schemes in the package yet: the on-screen check is left out."
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=120 kelvora >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get remove"; }
[ ! -e /usr/bin/kelvora ] && [ ! -L /usr/bin/kelvora ] || fail "/usr/bin/kelvora left behind"
[ ! -e "/usr/share/applications/$app_id.desktop" ] || fail "desktop entry left behind"
[ ! -e "$prefix" ] || fail "$prefix left behind"
echo "PASS"
