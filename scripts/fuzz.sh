#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and the sanitizers, with coverage
# in every library they call, and runs each for a bounded time (seconds per
# target, first argument) from its checked-in seed corpus. A crash fails the
# run. The corpora grow in build-fuzz/corpus; fuzz/corpus stays as checked in.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSELLON_SANITIZE=ON -DTESSELLON_FUZZ=ON \
  -DTESSELLON_BUILD_TESTS=OFF -DTESSELLON_BUILD_BENCH=OFF -DTESSELLON_BUILD_UI=OFF
targets=$(sed -n 's/^tessellon_fuzzer(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j "$(nproc)" --target $targets

for target in $targets; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "-- $target for ${seconds}s"
  # The last lines give the edges reached (cov:) and the corpus size.
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz/$target" -max_total_time="$seconds" \
    -max_len=70000 -rss_limit_mb=4096 -print_final_stats=0 "$corpus" "fuzz/corpus/$target" 2>&1 |
    tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $target failed"; exit 1; }
done
