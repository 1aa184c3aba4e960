#!/usr/bin/env bash
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"
info=$(dpkg-deb --info "$deb")
grep -q 'Depends:.*libqt6' <<<"$info" || { echo "no Qt runtime dependency declared"; exit 1; }

root="$scratch/root"
dpkg -x "$deb" "$root"
help=$("$root/usr/bin/tessellon-cli" --help)
grep -q '  list FILE' <<<"$help" || { echo "unexpected help text: $help"; exit 1; }
"$root/usr/bin/tessellon-cli" --version
"$root/usr/bin/tessellon-cli" new "$scratch/MDB.DAT"
[ "$(stat -c %s "$scratch/MDB.DAT")" = 320 ]

for file in usr/bin/tessellon usr/share/applications/tessellon.desktop \
    usr/share/mime/packages/tessellon.xml usr/share/doc/tessellon/Help.pdf \
    usr/share/doc/tessellon/en.dat usr/share/icons/hicolor/48x48/apps/tessellon.png \
    usr/share/icons/hicolor/256x256/apps/tessellon.png usr/share/tessellon/lang/en.dat \
    usr/share/man/man1/tessellon.1.gz usr/share/man/man1/tessellon-cli.1.gz \
    usr/share/bash-completion/completions/tessellon-cli usr/share/doc/tessellon/copyright \
    usr/share/metainfo/io.github.tessellon.tessellon.metainfo.xml; do
  [ -s "$root/$file" ] || { echo "missing $file"; exit 1; }
done
grep -q '^Exec=tessellon %f$' "$root/usr/share/applications/tessellon.desktop"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/usr/share/doc/tessellon/copyright"
# The installed pages read as manual pages.
for page in tessellon tessellon-cli; do
  man -l "$root/usr/share/man/man1/$page.1.gz" | grep -q '^NAME' || { echo "bad $page.1.gz"; exit 1; }
done
# Every library the installed programs need is on the system.
for program in tessellon tessellon-cli; do
  if ldd "$root/usr/bin/$program" | grep -q 'not found'; then
    echo "unresolved libraries for $program"; exit 1
  fi
done
echo "package installs and runs"
