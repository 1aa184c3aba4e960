#!/usr/bin/env bash
# Builds bench/web/reduce_encode.cpp natively (-O2, as the RelWithDebInfo build) and
# as WebAssembly (run by Node) with the page's flags, plain and with SIMD128,
# runs them in turn and prints the ratios against native.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sources=(bench/web/reduce_encode.cpp src/picture/*.cpp src/container/*.cpp)
g++ -std=c++20 -O2 -DNDEBUG -Isrc -Ibench "${sources[@]}" -o "$out/native"
wasm=(-std=c++20 -O3 -DNDEBUG -fexceptions -Isrc -Ibench "${sources[@]}" -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1)
em++ "${wasm[@]}" -o "$out/wasm.js"
em++ "${wasm[@]}" -msimd128 -msse2 -o "$out/simd.js"
"$out/native" > "$out/native.txt"
node "$out/wasm.js" > "$out/wasm.txt"
node "$out/simd.js" > "$out/simd.txt"
paste "$out/native.txt" "$out/wasm.txt" "$out/simd.txt" |
  awk '{printf "%s: native %s us, WebAssembly %s us (ratio %.2f), with SIMD128 %s us (ratio %.2f)\n", $1, $2, $5, $5 / $2, $8, $8 / $2}'
