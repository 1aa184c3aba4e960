#!/usr/bin/env bash
# Builds bench/web/reduce_encode.cpp natively (-O2, as the RelWithDebInfo build) and
# as WebAssembly (run by Node), runs both in turn and prints the ratios.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sources=(bench/web/reduce_encode.cpp src/picture/*.cpp src/container/*.cpp)
g++ -std=c++20 -O2 -Isrc -Ibench "${sources[@]}" -o "$out/native"
em++ -std=c++20 -O2 -Isrc -Ibench "${sources[@]}" -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 \
  -o "$out/wasm.js"
"$out/native" > "$out/native.txt"
node "$out/wasm.js" > "$out/wasm.txt"
paste "$out/native.txt" "$out/wasm.txt" | awk '{printf "%s: native %s us, WebAssembly %s us, ratio %.2f\n", $1, $2, $5, $5 / $2}'
