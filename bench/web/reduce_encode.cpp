// SPDX-License-Identifier: GPL-3.0-or-later
// Reduce and encode one picture (the 13,440-colour worst case) with Classic
// and Best, built natively and as WebAssembly by reduce_encode.sh, so that
// the two builds are compared in the same run. Prints the median of each.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../picture/distinct_colour_picture.h"
#include "picture/codec.h"
#include "picture/colour_reduction.h"

using namespace tessellon;

static double OnceMicroseconds(const Bitmap& source, ColourReduction reduction) {
  std::array<std::uint8_t, kPictureBlockSize> block{};
  const auto begin = std::chrono::steady_clock::now();
  Bitmap picture = source;
  const PaletteTable palette = *ReduceColours(picture, reduction);
  EncodePicture(picture, palette, block);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - begin).count();
}

static double MedianMicroseconds(ColourReduction reduction, int runs) {
  const Bitmap& source = DistinctColourPicture();
  // A WebAssembly engine first runs the code from its quick baseline compiler
  // and swaps in the optimised code later; time only the steady state (the
  // page reduces many pictures in one session), with the same warm-up natively.
  double warm = 0;
  while (warm < 2e6) warm += OnceMicroseconds(source, reduction);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) times.push_back(OnceMicroseconds(source, reduction));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int main() {
  std::printf("classic %.0f us\n", MedianMicroseconds(ColourReduction::Classic, 31));
  std::printf("best %.0f us\n", MedianMicroseconds(ColourReduction::Best, 31));
}
