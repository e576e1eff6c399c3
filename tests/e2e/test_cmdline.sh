#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# --version, --help and option errors answered with no display at all (over ssh, in a package
# script, for a man-page generator): the parser's own texts and exit codes.
source "$(dirname "$0")/lib.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

home="$(mktemp -d /tmp/kelvora-cmdline.XXXXXX)"
trap 'rm -rf "$home"' EXIT
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    timeout "$(e2e_scaled 60)" "$KELVORA_BIN" "$@" >"$home/out" 2>"$home/err"
}

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$KELVORA_BUILD_DIR/CMakeCache.txt")"
for option in --version -v; do
  code=0; run "$option" || code=$?
  [ $code = 0 ] || fail "$option exited with $code: $(cat "$home/err")"
  [ "$(cat "$home/out")" = "Kelvora $version" ] || fail "$option printed '$(cat "$home/out")'"
done

for option in --help -h; do
  code=0; run "$option" || code=$?
  [ $code = 0 ] || fail "$option exited with $code: $(cat "$home/err")"
  out="$(cat "$home/out")"
  for text in "Kelvora - Terminal Emulator" "--execute <shell>" "Shell to execute" "--directory <path>" \
              "--new" "Start fresh, ignore saved session" "--version"; do
    grep -qF -- "$text" <<<"$out" || fail "$option output lacks '$text': $out"
  done
done

code=0; run --no-such-option || code=$?
[ $code = 1 ] || fail "an unknown option exited with $code"
grep -qF "Unknown option 'no-such-option'" "$home/err" || fail "unknown option said: $(cat "$home/err")"

code=0; run --execute || code=$?
[ $code = 1 ] || fail "a missing value exited with $code"
grep -qF "Missing value after '--execute'" "$home/err" || fail "missing value said: $(cat "$home/err")"

# Nothing was written: answering never reaches the settings.
[ ! -e "$home/.config" ] || fail "answering the command line created $(ls -R "$home/.config")"
echo PASS
