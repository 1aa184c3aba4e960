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

for file in usr/share/applications/tessellon.desktop usr/share/mime/packages/tessellon.xml; do
  [ -f "$root/$file" ] || { echo "missing $file"; exit 1; }
done
for optional in usr/bin/tessellon usr/share/doc/tessellon/Help.pdf \
    usr/share/icons/hicolor/48x48/apps/tessellon.png; do
  [ -e "$root/$optional" ] && echo "has $optional"
done
echo "package installs and runs"
