#!/usr/bin/env bash
# Makes the release files in out/release/: the Debian package, the site as a
# zip for any static web server, and tessellon.html, the whole editor in one
# file that runs opened from disk (to keep on the card itself).
#
# From a clean checkout it builds what it needs (build-release/ for the
# package, build-web/ for the page). NATIVE_BUILD=DIR packs an existing native
# build instead, and WEB_BUILT=1 takes build-web/site as it is: the test run
# uses both, so that nothing is built twice.
set -euo pipefail
cd "$(dirname "$0")/.."

out=out/release
native="${NATIVE_BUILD:-}"
jobs="${JOBS:-$(nproc)}"
if [ -f /root/.ccache.env ]; then . /root/.ccache.env; fi

if [ -z "$native" ]; then
  native=build-release
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSELLON_BUILD_TESTS=OFF \
    -DTESSELLON_BUILD_BENCH=OFF >/dev/null
  cmake --build "$native" -j "$jobs"
fi
if [ "${WEB_BUILT:-0}" != 1 ]; then
  JOBS="$jobs" scripts/build-web.sh
fi
site=build-web/site
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")

rm -rf "$out"
mkdir -p "$out"
(cd "$native" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
mv "$native"/cpack/*.deb "$out/"
rm -rf "$native/cpack"
python3 - "$site" "$out/tessellon-site-$version.zip" <<'PY'
import sys, zipfile
from pathlib import Path
site, out = Path(sys.argv[1]), sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as archive:
    for path in sorted(p for p in site.rglob('*') if p.is_file()):
        archive.write(path, Path('tessellon') / path.relative_to(site))
PY
python3 src/web/bundle_page.py "$site" "$out/tessellon.html"
(cd "$out" && ls -l)
