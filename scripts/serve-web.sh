#!/usr/bin/env bash
# Serves the built page (scripts/build-web.sh) on http://127.0.0.1:PORT/
# (8080 unless given), for a user who wants the editor locally.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
if [ ! -f build-web/site/index.html ]; then scripts/build-web.sh; fi
echo "Tessellon: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
