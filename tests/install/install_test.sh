#!/usr/bin/env bash
# An installation into a fresh prefix holds the program, its manual page, desktop entry, metainfo
# and icons on a transparent background; the manual page reads as a manual. Made by an installer
# whose umask keeps files from other users, everything in it is open to all to read.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
pages=("$prefix/share/man/man6/skordavane.6.gz")
(umask 0027 && cmake --install "$build_dir" --prefix "$prefix" >/dev/null)
# The score board, installed on request, when this build has it.
if grep -q '^SKORDAVANE_BOARD:BOOL=ON$' "$build_dir/CMakeCache.txt"; then
  (umask 0027 && cmake --install "$build_dir" --prefix "$prefix" --component board >/dev/null)
  pages+=("$prefix/share/man/man6/skordavane-board.6")
fi
closed=$(find "$prefix" -mindepth 1 \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -perm 0755 \))
[ -z "$closed" ] || { echo "installed under umask 0027, not open to all:"; ls -ld $closed; exit 1; }
for file in bin/skordavane libexec/skordavane/skordavane-submit share/man/man6/skordavane.6.gz \
            share/applications/skordavane.desktop \
            share/metainfo/io.github.skordavane.Skordavane.metainfo.xml \
            share/doc/skordavane/LICENSE share/doc/skordavane/COPYING.glyphs \
            share/icons/hicolor/16x16/apps/skordavane.png share/icons/hicolor/256x256/apps/skordavane.png; do
  [ -s "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
# Each manual page reads well in a terminal 80 columns wide (groff warns of nothing, no line runs
# past the 80th column) and is dated with the release's day, the same on every page.
dates=()
for manual in "${pages[@]}"; do
  [ -s "$manual" ] || { echo "missing after install: $manual"; exit 1; }
  shown=$(zcat -f "$manual" | LC_ALL=C.UTF-8 groff -man -t -Tutf8 -rLL=78n -P-cbou -ww 2>&1 >"$prefix/page.txt") ||
    { echo "groff cannot lay out $manual: $shown"; exit 1; }
  [ -z "$shown" ] || { echo "groff warns about $manual:"; echo "$shown"; exit 1; }
  widest=$(LC_ALL=C.UTF-8 wc -L <"$prefix/page.txt")
  [ "$widest" -le 80 ] ||
    { echo "$manual has lines $widest columns wide:"; LC_ALL=C.UTF-8 grep -E '^.{81,}' "$prefix/page.txt"; exit 1; }
  dates+=("$(zcat -f "$manual" | sed -n 's/^\.TH [^ ]* 6 "\([0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\)" .*/\1/p')")
  [ -n "${dates[-1]}" ] || { echo "$manual is not dated: $(zcat -f "$manual" | grep '^\.TH')"; exit 1; }
done
[ "$(printf '%s\n' "${dates[@]}" | sort -u | wc -l)" -eq 1 ] ||
  { echo "the manual pages are dated ${dates[*]}"; exit 1; }
rm "$prefix/page.txt"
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
