#!/usr/bin/env bash
# Builds the page: the editor compiled to WebAssembly (build-web/) and the
# static site in build-web/site/ that any static web server can serve.
# With --tests the core's unit tests are built as well and run under Node.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
if [ "${1:-}" = "--tests" ]; then run_tests=1; fi

# Debian's emscripten runs its JavaScript tools with the node on PATH; a
# node that is not Debian's does not see Debian's JavaScript modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if [ -f /root/.ccache.env ]; then . /root/.ccache.env; fi
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

tests=OFF
if [ "$run_tests" = 1 ]; then tests=ON; fi
# Parallel jobs for the build and the tests: every core unless JOBS says.
jobs="${JOBS:-$(nproc)}"
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTESSELLON_BUILD_TESTS="$tests" "${launcher[@]}" >/dev/null
cmake --build build-web -j "$jobs"

site=build-web/site
rm -rf "$site"
mkdir -p "$site/texts" "$site/icons"
cp -r src/web/page/* "$site/"
cp build-web/src/web/tessellon.js build-web/src/web/tessellon.wasm "$site/"
cp assets/lang/*.dat "$site/texts/"
# The release the page names in its status bar and About: the project's.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web/CMakeCache.txt)
sed -i "s/@TESSELLON_VERSION@/$project_version/g" "$site/index.html"
# The page's guides, in both languages, sharing the desktop guide's sections.
python3 src/web/page_guide.py . "$site" "$project_version"
if [ -d src/web/page/node_modules ]; then rm -rf "$site/node_modules"; fi
rm -f "$site/package.json" "$site/package-lock.json"
# The emblem, drawn by the web build's own host part (src/web/CMakeLists.txt).
for size in 48 128 256; do
  cp "build-web/host/assets/tessellon-$size.png" "$site/icons/"
done
# The service worker keeps every file of the site for offline use; its cache
# name changes with the files, so a new build replaces the old copies.
version=$(cd "$site" && find . -type f ! -name sw.js -print0 | sort -z | xargs -0 sha256sum |
  sha256sum | cut -c1-16)
files=$(cd "$site" && find . -type f ! -name sw.js | sed 's|^\./||' | sort |
  sed 's/.*/  "&",/')
sed -i "s/@VERSION@/$version/" "$site/sw.js"
python3 - "$site/sw.js" "$files" <<'PY'
import sys
path, files = sys.argv[1], sys.argv[2]
text = open(path).read().replace('  "@FILES@",', files)
open(path, 'w').write(text)
PY
echo "The page is in $site"

if [ "$run_tests" = 1 ]; then
  (cd build-web && ctest --output-on-failure -j "$jobs")
fi
