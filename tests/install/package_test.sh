#!/usr/bin/env bash
# The Debian package from this build: lintian finds no errors and no warnings, nor the hardening
# and stripping it reports only as information; it holds the program, manual page,
# desktop entry, metainfo and icons, the metainfo and desktop entry validate, and the desktop
# entry's Exec line starts the game in a window.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
for tool in cpack lintian dpkg-deb appstreamcli desktop-file-validate xvfb-run; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >/dev/null)
package=$(ls "$work"/out/skordavane_*.deb)
echo "package: $(basename "$package")"
dpkg-deb --field "$package" Package Version Depends Section
report=$(lintian --display-info --fail-on error,warning "$package" 2>&1) ||
  { grep -v "root privileges" <<<"$report"; echo "lintian reports errors or warnings"; exit 1; }
grep -v "root privileges" <<<"$report" || true
if grep -E "hardening-|binary-has-unneeded-section" <<<"$report"; then
  echo "the program is not built or stripped as Debian builds and strips its programs"
  exit 1
fi
# Lintian does not look for x86's marks where indirect jumps and calls may land
# (-fcf-protection): a function whose address is taken, such as main, begins with one. The
# packed programs have no symbols left, so their unstripped builds are read.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  for program in skordavane skordavane-submit; do
    objdump -d --disassemble=main "$build_dir/$program" | grep -A1 '<main>:' | grep -q endbr64 ||
      { echo "$program is not built with -fcf-protection: its main begins with no endbr64"; exit 1; }
  done
fi
root=$work/root
dpkg-deb -x "$package" "$root"
for file in usr/games/skordavane usr/libexec/skordavane/skordavane-submit \
            usr/share/man/man6/skordavane.6.gz \
            usr/share/applications/skordavane.desktop \
            usr/share/metainfo/io.github.skordavane.Skordavane.metainfo.xml \
            usr/share/doc/skordavane/copyright usr/share/doc/skordavane/changelog.gz \
            usr/share/doc/skordavane/README.md usr/share/doc/skordavane/docs/title.png \
            usr/share/icons/hicolor/48x48/apps/skordavane.png; do
  [ -s "$root/$file" ] || { echo "missing in the package: $file"; exit 1; }
done
# The game in usr/games finds its helper for --submit in usr/libexec, which reads the address.
submitted=$("$root/usr/games/skordavane" --submit "$root/usr/share/doc/skordavane/copyright" \
            --board ftp://board --name A 2>&1) &&
  { echo "--submit to an ftp:// board succeeded"; exit 1; }
grep -qF "must be an http:// or https:// address" <<<"$submitted" ||
  { echo "--submit did not reach its helper: $submitted"; exit 1; }
# The manual page names the README where the package puts it.
zcat "$root/usr/share/man/man6/skordavane.6.gz" | grep -qF /usr/share/doc/skordavane/README.md ||
  { echo "the packaged manual page does not name /usr/share/doc/skordavane/README.md"; exit 1; }
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.skordavane.Skordavane.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/skordavane.desktop"
# The Exec line names the installed program; here it is found under the unpacked root.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/skordavane.desktop")
echo "Exec=$exec_line"
[ "$exec_line" = /usr/games/skordavane ] || { echo "the desktop entry does not start /usr/games/skordavane"; exit 1; }
keys=$work/keys.txt
printf '100 n\n200 Enter\n' >"$keys"
(cd "$work" && HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
   xvfb-run -a "$root$exec_line" --stop-at 2000 --keys "$keys")
echo "the desktop entry started the game and it ended with exit code 0"
