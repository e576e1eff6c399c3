#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
# Draws the splash logo kel-logo.png (64 x 64, transparent background): the terminal mark
# alone, as in Kelvora.svg; the splash card writes the name below it. Needs ImageMagick and
# the DejaVu fonts.
#   resources/make-logo.sh [output.png]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/kel-logo.png}"
fonts=/usr/share/fonts/truetype/dejavu
mono="$fonts/DejaVuSansMono-Bold.ttf"
for f in "$mono"; do
  [ -r "$f" ] || { echo "missing font $f (package fonts-dejavu-core)" >&2; exit 1; }
done

# Dark screen in a rounded blue frame, a green prompt and a block cursor, drawn large and
# scaled down so the edges are smooth.
convert -size 243x243 xc:none \
  -fill '#1a1f29' -stroke '#0047FF' -strokewidth 6 \
  -draw 'roundrectangle 12,12 231,230 30,30' \
  -stroke none -fill '#2a3140' -draw 'roundrectangle 15,15 228,62 27,27' \
  -fill '#2a3140' -draw 'rectangle 15,40 228,62' \
  -fill '#FF5F56' -draw 'circle 44,38 52,38' \
  -fill '#FFBD2E' -draw 'circle 70,38 78,38' \
  -fill '#27C93F' -draw 'circle 96,38 104,38' \
  -font "$mono" -pointsize 92 -fill '#27C93F' -annotate +40+160 '>' \
  -fill '#27C93F' -draw 'rectangle 112,108 150,162' \
  -fill '#3a4252' -draw 'roundrectangle 40,188 200,194 3,3' \
  -resize 64x64 \
  -define png:exclude-chunks=date,time -strip \
  "PNG32:$out"
