// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a PNG that declares 30000 x 30000 pixels (refused for its size)
// against reading the same few bytes declaring 300 x 200 (decoded, and failing
// on the missing data). The refusal comes from the header alone, so the goal
// is a ratio of about 1.0 or less: a reader that decoded (or allocated) first
// would take seconds and gigabytes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "picture_io/picture_file.h"
#include "support/declared_size_png.h"

namespace {

using namespace tessellon;

void Read(benchmark::State& state, std::uint32_t width, std::uint32_t height,
          PictureLoadResult::Kind expected) {
  const std::vector<std::uint8_t> png = HugePng(width, height);
  for (auto _ : state) {
    const PictureLoadResult read = LoadPictureBytes(png, PictureFormat::Png);
    if (read.kind != expected) {
      state.SkipWithError("the read ended otherwise than expected");
      break;
    }
    benchmark::DoNotOptimize(read.bitmap);
  }
}

void BM_RefuseDeclared30000x30000Png(benchmark::State& state) {
  Read(state, 30000, 30000, PictureLoadResult::TooLarge);
}
BENCHMARK(BM_RefuseDeclared30000x30000Png)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes within the pixel limit reach the decoder.
void BM_FailDeclared300x200Png(benchmark::State& state) {
  Read(state, 300, 200, PictureLoadResult::LoadError);
}
BENCHMARK(BM_FailDeclared300x200Png)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
