#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program in its own X server with the theme "Nord": the screenshot must show the
# theme's status bar and the KelvoraNord terminal background. Closed with its own Alt+F4.
set -euo pipefail

: "${KELVORA_BIN:?}" "${KELVORA_BUILD_DIR:?}"
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits (up to $1 seconds) until the command in the remaining arguments succeeds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# A free display: the server picks the number and writes it to the file descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

home="$work/home"
mkdir -p "$home/.config/Kelvora"
cat >"$home/.config/Kelvora/settings.json" <<'JSON'
{
    "confirm_close_running": false,
    "theme": "Nord"
}
JSON

HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" SHELL=/bin/sh "$KELVORA_BIN" >"$work/app.log" 2>&1 &
app_pid=$!

# The window appears after the splash delay.
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kelvora' | head -n1) \
    || fail "no Kelvora window appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window at ${X},${Y} size ${WIDTH}x${HEIGHT}"

shot="$work/shot.png"
pixel() { convert "$shot" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
status_x=$((X + 20))
status_y=$((Y + HEIGHT - 5))
term_x=$((X + WIDTH * 3 / 4))
term_y=$((Y + HEIGHT * 2 / 3))
painted() {
    import -window root "$shot" 2>/dev/null || return 1
    [ "$(pixel $status_x $status_y)" = 434C5E ] && [ "$(pixel $term_x $term_y)" = 2E3440 ]
}
if ! wait_for 60 painted; then
    mkdir -p "$KELVORA_BUILD_DIR/e2e-artifacts" && cp "$shot" "$KELVORA_BUILD_DIR/e2e-artifacts/theme-nord.png" || true
    fail "status bar $(pixel $status_x $status_y), terminal $(pixel $term_x $term_y)"
fi
mkdir -p "$KELVORA_BUILD_DIR/e2e-artifacts"
cp "$shot" "$KELVORA_BUILD_DIR/e2e-artifacts/theme-nord.png"

# Its own Alt+F4 closes it; the theme stays stored.
xdotool windowfocus --sync "$window" key alt+F4
wait_for 60 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Alt+F4 did not close the window"
wait "$app_pid" || fail "exit status $?"
app_pid=
grep -q '"theme": "Nord"' "$home/.config/Kelvora/settings.json" || fail "theme not kept"
echo PASS
