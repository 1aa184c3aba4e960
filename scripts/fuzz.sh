#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers and runs each for
# a bounded time (seconds per target, first argument). A crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSELLON_SANITIZE=ON -DTESSELLON_FUZZ=ON \
  -DTESSELLON_BUILD_TESTS=OFF -DTESSELLON_BUILD_BENCH=OFF -DTESSELLON_BUILD_UI=OFF
targets=$(sed -n 's/^tessellon_fuzzer(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j "$(nproc)" --target $targets tessellon-cli

# Seeds: real lists, so the fuzzer starts from files that read.
seeds=build-fuzz/seeds
mkdir -p "$seeds"
build-fuzz/src/cli/tessellon-cli new "$seeds/empty.dat"
build-fuzz/src/cli/tessellon-cli add "$seeds/empty.dat" "Seed" -o "$seeds/one.dat"
build-fuzz/src/cli/tessellon-cli add "$seeds/one.dat" "Two" "Three" -o "$seeds/three.dat"
# and a picture of each type, so the picture readers start from files that read.
for extension in bmp jpg gif png; do
  build-fuzz/src/cli/tessellon-cli get-picture "$seeds/one.dat" 0 "$seeds/picture.$extension"
done

for target in $targets; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "-- $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/$target" -max_total_time="$seconds" \
    -max_len=70000 -rss_limit_mb=4096 -print_final_stats=0 "$corpus" "$seeds" 2>&1 | tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $target failed"; exit 1; }
done
