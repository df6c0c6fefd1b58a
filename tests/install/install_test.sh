#!/usr/bin/env bash
# An installation into a fresh prefix holds the program, its manual page, desktop entry and icons.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for file in bin/skordavane share/man/man6/skordavane.6 share/applications/skordavane.desktop \
            share/icons/hicolor/16x16/apps/skordavane.png share/icons/hicolor/256x256/apps/skordavane.png; do
  [ -s "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
grep -q 'screenshot' "$prefix/share/man/man6/skordavane.6" || { echo "the manual page lacks the options"; exit 1; }
"$prefix/bin/skordavane" --version | grep -q skordavane
