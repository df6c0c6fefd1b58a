#!/usr/bin/env bash
# Two fresh clones of this repository's commit at different paths, built one after the other (so
# at different times, and here also in different time zones and locales), pack to byte-identical
# Debian packages: no build path, build time or build order gets into the package.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$source_dir" rev-parse HEAD)
git -C "$source_dir" diff --quiet HEAD ||
  echo "note: the clones build commit $commit; changes not committed are not in them"

# Clones the commit into DIR and packs it as the README says, in the environment given after DIR;
# prints the package's path.
pack() {
  local dir=$1
  shift
  git clone --quiet --no-hardlinks "$source_dir" "$dir"
  git -C "$dir" checkout --quiet --detach "$commit"
  (cd "$dir" && env -u SOURCE_DATE_EPOCH "$@" sh -c \
     'cmake --preset player >/dev/null && cmake --build --preset player -j 8 >/dev/null &&
      cpack --preset deb >/dev/null')
  ls "$dir"/build/package/skordavane_*.deb
}
first=$(pack "$work/a" TZ=UTC LC_ALL=C.UTF-8)
second=$(pack "$work/second/clone/at/a/longer/path" TZ=Pacific/Kiritimati LC_ALL=C)
if ! cmp "$first" "$second"; then
  for package in "$first" "$second"; do
    dpkg-deb --contents "$package" >"$package.contents"
    dpkg-deb --ctrl-tarfile "$package" | tar -xO ./md5sums >"$package.md5sums"
  done
  diff "$first.contents" "$second.contents" || true
  diff "$first.md5sums" "$second.md5sums" || true
  echo "the two packages differ"
  exit 1
fi
echo "both clones packed $(basename "$first"), $(stat -c %s "$first") identical bytes"
