#!/usr/bin/env bash
# The AppStream metainfo validates with and without the project's public address: without it,
# it names no home page and no screenshots; with it, both, under that address, and an address
# that is no web address is refused.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Writes the metainfo for the public address $1 to $2, as the build does.
write() {
  cmake -DTEMPLATE="$source_dir/data/io.github.skordavane.Skordavane.metainfo.xml" -DOUTPUT="$2" \
        -DPUBLIC_URL="$1" -DVERSION=1.0.0 -DRELEASE_DATE=2026-12-24 \
        -P "$source_dir/cmake/metainfo.cmake"
}
write "" "$work/plain.xml"
appstreamcli validate --no-net "$work/plain.xml"
if grep -E "<url|<screenshot" "$work/plain.xml"; then
  echo "without a public address the metainfo names one"
  exit 1
fi
address="https://example.org/games/skordavane?from=metainfo&lang=en"
write "$address/" "$work/public.xml"
appstreamcli validate --no-net "$work/public.xml"
escaped=${address//&/&amp;}
grep -qF "<url type=\"homepage\">$escaped</url>" "$work/public.xml" ||
  { echo "the metainfo's home page is not $escaped"; exit 1; }
grep -qF "<image>$escaped/docs/title.png</image>" "$work/public.xml" ||
  { echo "the default screenshot is not under $escaped/docs/"; exit 1; }
for picture in $(sed -n 's|.*<image>.*/docs/\(.*\)</image>|\1|p' "$work/public.xml"); do
  [ -s "$source_dir/docs/$picture" ] || { echo "the metainfo shows docs/$picture, which is not there"; exit 1; }
done
if write "javascript:alert(1)" "$work/refused.xml" 2>/dev/null; then
  echo "an address that is no web address was taken"
  exit 1
fi
echo "the metainfo validates without and with $address"
