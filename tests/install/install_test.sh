#!/usr/bin/env bash
# An installation into a fresh prefix holds the program, its manual page, desktop entry, metainfo
# and icons on a transparent background; the manual page reads as a manual. Made by an installer
# whose umask keeps files from other users, everything in it is open to all to read.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
(umask 0027 && cmake --install "$build_dir" --prefix "$prefix" >/dev/null)
closed=$(find "$prefix" -mindepth 1 \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -perm 0755 \))
[ -z "$closed" ] || { echo "installed under umask 0027, not open to all:"; ls -ld $closed; exit 1; }
for file in bin/skordavane libexec/skordavane/skordavane-submit share/man/man6/skordavane.6.gz \
            share/applications/skordavane.desktop \
            share/metainfo/io.github.skordavane.Skordavane.metainfo.xml \
            share/doc/skordavane/LICENSE share/doc/skordavane/COPYING.glyphs \
            share/icons/hicolor/16x16/apps/skordavane.png share/icons/hicolor/256x256/apps/skordavane.png; do
  [ -s "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
page=$(zcat "$prefix/share/man/man6/skordavane.6.gz")
for section in NAME SYNOPSIS DESCRIPTION CONTROLS "WINDOW KEYS" OPTIONS FILES "KEY SCRIPTS" \
               "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH \"\?$section\"\?$" <<<"$page" || { echo "the manual page lacks $section"; exit 1; }
done
for option in --screenshot --score-file --stop-at --fullscreen XDG_DATA_HOME skordavane.conf; do
  grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" <<<"$page" || { echo "the manual page lacks $option"; exit 1; }
done
# SEE ALSO names the README where this installation put it, and the README's pictures are beside it.
readme=$prefix/share/doc/skordavane/README.md
sed -n '/^\.SH "\?SEE ALSO"\?$/,$p' <<<"$page" | grep -qF "$readme" ||
  { echo "the manual page's SEE ALSO does not name $readme"; exit 1; }
for picture in $(grep -o '](docs/[^)]*)' "$readme" | sed 's/^](//; s/)$//'); do
  [ -s "$(dirname "$readme")/$picture" ] || { echo "the installed README links $picture, not installed"; exit 1; }
done
# Every option --help knows is in the manual page too.
for option in $("$prefix/bin/skordavane" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" <<<"$page" || { echo "the manual page lacks $option"; exit 1; }
done
# The icons' corners, where the figure is not, are transparent.
for size in 16 256; do
  corner=$(convert "$prefix/share/icons/hicolor/${size}x${size}/apps/skordavane.png" -format '%[fx:p{0,0}.a]' info:)
  [ "$corner" = 0 ] || { echo "the ${size}px icon's background is not transparent ($corner)"; exit 1; }
done
"$prefix/bin/skordavane" --version | grep -q skordavane
# --submit reaches its helper where the installation put it, which reads the board's address.
submitted=$("$prefix/bin/skordavane" --submit "$prefix/share/doc/skordavane/LICENSE" \
            --board ftp://board --name A 2>&1) &&
  { echo "--submit to an ftp:// board succeeded"; exit 1; }
grep -qF "must be an http:// or https:// address" <<<"$submitted" ||
  { echo "--submit did not reach its helper: $submitted"; exit 1; }
