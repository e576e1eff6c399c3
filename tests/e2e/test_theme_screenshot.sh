#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# The real program with the theme "Nord": the screenshot must show the theme's status bar and
# the KelvoraNord terminal background. Closed with its own Alt+F4.
source "$(dirname "$0")/lib.sh"
e2e_setup

mkdir -p "$XDG_CONFIG_HOME/Kelvora"
cat >"$XDG_CONFIG_HOME/Kelvora/settings.json" <<'JSON'
{
    "confirm_close_running": false,
    "theme": "Nord"
}
JSON
export SHELL=/bin/sh

e2e_start --new
win=$(e2e_wait_window "Kelvora - Term 1" 30)
eval "$(xdotool getwindowgeometry --shell "$win")"

shot="$E2E_HOME/nord.png"
pixel() { convert "$shot" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
status_x=$((X + 20))
status_y=$((Y + HEIGHT - 5))
term_x=$((X + WIDTH * 3 / 4))
term_y=$((Y + HEIGHT * 2 / 3))
painted() {
  import -window root "$shot" 2>/dev/null || return 1
  [ "$(pixel $status_x $status_y)" = 434C5E ] && [ "$(pixel $term_x $term_y)" = 2E3440 ]
}
end=$((SECONDS + $(e2e_scaled 60)))
until painted; do
  [ $SECONDS -lt $end ] || e2e_fail "status bar $(pixel $status_x $status_y), terminal $(pixel $term_x $term_y)"
  sleep 0.2
done
# Kept for a look by eye.
if [ -n "${KELVORA_BUILD_DIR:-}" ]; then
  mkdir -p "$KELVORA_BUILD_DIR/e2e-artifacts" && cp "$shot" "$KELVORA_BUILD_DIR/e2e-artifacts/theme-nord.png"
fi

xdotool windowfocus --sync "$win" key alt+F4
e2e_wait_exit 30
grep -q '"theme": "Nord"' "$XDG_CONFIG_HOME/Kelvora/settings.json" || e2e_fail "theme not kept"
echo PASS
