#!/usr/bin/env bash
# Fresh clones of this repository's commit at different paths, built one after the other (so at
# different times, and here also in different time zones, locales and umasks), pack to
# byte-identical Debian packages: no build path, build time, build order or builder's umask gets
# into the package.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$source_dir" rev-parse HEAD)
git -C "$source_dir" diff --quiet HEAD ||
  echo "note: the clones build commit $commit; changes not committed are not in them"

# Clones the commit into DIR and packs it as the README says, under UMASK (the clone too), in the
# environment given after them; prints the package's path.
pack() {
  local dir=$1 mask=$2
  shift 2
  (umask "$mask"
   git clone --quiet --no-hardlinks "$source_dir" "$dir"
   git -C "$dir" checkout --quiet --detach "$commit"
   cd "$dir" && env -u SOURCE_DATE_EPOCH "$@" sh -c \
     'cmake --preset player >/dev/null && cmake --build --preset player -j 8 >/dev/null &&
      cpack --preset deb >/dev/null')
  ls "$dir"/build/package/skordavane_*.deb
}
# Says how PACKAGE differs from the first one, and fails.
differs() {
  for package in "$first" "$1"; do
    dpkg-deb --contents "$package" >"$package.contents"
    dpkg-deb --ctrl-tarfile "$package" | tar -xO ./md5sums >"$package.md5sums"
    ar tv "$package" >"$package.members"
  done
  diff "$first.contents" "$1.contents" || true
  diff "$first.md5sums" "$1.md5sums" || true
  diff "$first.members" "$1.members" || true
  echo "the packages differ: $2"
  exit 1
}
first=$(pack "$work/a" 0022 TZ=UTC LC_ALL=C.UTF-8)
second=$(pack "$work/second/clone/at/a/longer/path" 0022 TZ=Pacific/Kiritimati LC_ALL=C)
cmp "$first" "$second" || differs "$second" "another path, time zone and locale"
# A builder who keeps files from other users packs the package everyone reads.
strict=$(pack "$work/strict" 0027 TZ=UTC LC_ALL=C.UTF-8)
cmp "$first" "$strict" || differs "$strict" "umask 0027"
echo "all three clones packed $(basename "$first"), $(stat -c %s "$first") identical bytes"
