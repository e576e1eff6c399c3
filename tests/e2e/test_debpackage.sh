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
  unshare --mount true 2>/dev/null || skip "no private mount namespace for /opt here"
  export KELVORA_DEB_TEST_NAMESPACE=1
  exec unshare --mount --propagation private bash "$0"
fi

mount -t tmpfs -o mode=0755 kelvora-test-opt /opt
source "$(dirname "$0")/lib.sh"
e2e_setup
cleanup() {
  e2e_cleanup
  if dpkg-query -W -f='${Status}' kelvora 2>/dev/null | grep -q 'ok installed'; then
    dpkg --purge kelvora >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
work="$E2E_HOME"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; e2e_fail "cpack"; }
deb="$(ls "$work"/deb/kelvora_*.deb)"

# lintian finds nothing to say but that the program lives under /opt, which it does on purpose.
command -v lintian >/dev/null || e2e_fail "lintian is missing: run scripts/setup-deps --test"
lintian --suppress-tags dir-or-file-in-opt "$deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian.log"; then e2e_fail "lintian reports the tags above"; fi
# The updater's network code is loaded from beside the program.
dpkg-deb -c "$deb" >"$work/contents.txt"
grep -q " \.$prefix/lib/libkelvora_network\.so\$" "$work/contents.txt" ||
  e2e_fail "the package lacks lib/libkelvora_network.so"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; e2e_fail "apt-get install"; }

[ "$(command -v kelvora)" = /usr/bin/kelvora ] || e2e_fail "kelvora is not on PATH"
out="$(QT_QPA_PLATFORM=offscreen kelvora --version 2>/dev/null)"
[ "$out" = "Kelvora $version" ] || e2e_fail "kelvora --version printed '$out'"

# Every fallback the program has under its prefix is in place.
[ -f "$prefix/resources/Kelvora.svg" ] || e2e_fail "$prefix/resources/Kelvora.svg missing"
[ ! -f "$source_dir/resources/kel-logo.png" ] || [ -f "$prefix/resources/kel-logo.png" ] ||
  e2e_fail "$prefix/resources/kel-logo.png missing"
for scheme in "$source_dir"/resources/colorschemes/*.colorscheme; do
  [ -e "$scheme" ] || continue
  [ -f "$prefix/colorschemes/${scheme##*/}" ] || e2e_fail "$prefix/colorschemes/${scheme##*/} missing"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || e2e_fail "icon missing"
# The updater's privileged helper belongs to root, and the updater sees that dpkg owns the tree.
helper="$prefix/bin/kelvora-update-install"
[ -x "$helper" ] && [ "$(stat -c %u:%a "$helper")" = 0:755 ] || e2e_fail "$helper missing or not root's"
grep -qx "$prefix" /var/lib/dpkg/info/kelvora.list || e2e_fail "dpkg does not list $prefix"
dpkg-query -W -f='${Depends}' kelvora | grep -q libssl || e2e_fail "no libssl dependency"
[ -f "/usr/share/metainfo/$app_id.metainfo.xml" ] || e2e_fail "AppStream file missing"

# The installed program, started from PATH, paints its terminal in the background colour of
# the Nord scheme from the installed folder.
scheme_file="$prefix/colorschemes/KelvoraNord.colorscheme"
if [ -f "$scheme_file" ]; then
  background="$(awk -F= '/^\[/{section=$0} section=="[Background]" && $1=="Color"{print $2; exit}' "$scheme_file")"
  IFS=, read -r red green blue <<<"$background"
  expected="$(printf '#%02X%02X%02X' "$red" "$green" "$blue")"
  mkdir -p "$XDG_CONFIG_HOME/Kelvora"
  echo '{ "theme": "Nord" }' >"$XDG_CONFIG_HOME/Kelvora/settings.json"

  KELVORA_BIN=kelvora e2e_start --new
  win="$(e2e_wait_window "Kelvora - Term 1" 60)"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # Inside the terminal area, away from the sidebar, the prompt and the status bar.
  px=$((X + WIDTH * 3 / 4))
  py=$((Y + HEIGHT * 2 / 3))
  seen=""
  end=$((SECONDS + $(e2e_scaled 30)))
  while [ $SECONDS -lt $end ]; do
    import -window root "$work/shot.png"
    seen="$(convert "$work/shot.png" -crop "1x1+$px+$py" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1)"
    [ "$seen" = "$expected" ] && break
    sleep 0.5
  done
  [ "$seen" = "$expected" ] || e2e_fail "terminal background $seen at $px,$py, expected $expected"
  kill "$E2E_APP_PID"
  wait "$E2E_APP_PID" 2>/dev/null || true
else
  echo "No colour schemes in the package yet: the on-screen check is left out."
fi

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=120 kelvora >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; e2e_fail "apt-get remove"; }
[ ! -e /usr/bin/kelvora ] && [ ! -L /usr/bin/kelvora ] || e2e_fail "/usr/bin/kelvora left behind"
[ ! -e "/usr/share/applications/$app_id.desktop" ] || e2e_fail "desktop entry left behind"
[ ! -e "$prefix" ] || e2e_fail "$prefix left behind"
echo "PASS"
