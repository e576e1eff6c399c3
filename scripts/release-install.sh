#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
#
# Installs this Kelvora release under @PREFIX@. Run as root (the updater starts it through
# pkexec); with DESTDIR set it installs into that staging root instead.
set -eu

here=$(cd "$(dirname "$0")" && pwd -P)
root=${DESTDIR:-}
target="$root@PREFIX@"

# A tree the Debian package put there is the package manager's to replace.
if command -v dpkg-query >/dev/null 2>&1 && dpkg-query -S "$target" >/dev/null 2>&1; then
  echo "install.sh: $target belongs to the Debian package kelvora; update it with the package manager" >&2
  exit 1
fi

# Copy beside the old tree and swap the two: a running Kelvora keeps its open files (its
# binary cannot be written to while it runs), and a failed copy leaves the old tree intact.
mkdir -p "$(dirname "$target")"
rm -rf -- "$target.new" "$target.old"
mkdir -- "$target.new"
for entry in "$here"/*; do
  case "${entry##*/}" in
    install.sh | share) ;;
    *) cp -R -- "$entry" "$target.new/" ;;
  esac
done
chmod -R u+rwX,go+rX,go-w -- "$target.new"
if [ -e "$target" ]; then
  mv -- "$target" "$target.old"
fi
mv -- "$target.new" "$target"
rm -rf -- "$target.old"

# Desktop entry, AppStream file, icon and the kelvora command. When the Debian package put
# them in place, they stay its own.
entry=$(ls "$here/share/applications")
if [ ! -e "$root/usr/share/applications/$entry" ]; then
  mkdir -p "$root/usr/local/share" "$root/usr/local/bin"
  cp -R -- "$here/share/." "$root/usr/local/share/"
  ln -sfn -- "@PREFIX@/bin/kelvora" "$root/usr/local/bin/kelvora"
  if [ -z "$root" ]; then
    update-desktop-database -q /usr/local/share/applications 2>/dev/null || true
    gtk-update-icon-cache -q -t -f /usr/local/share/icons/hicolor 2>/dev/null || true
  fi
fi
echo "Kelvora installed in $target"
