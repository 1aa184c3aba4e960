// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of random colours, the same for the same seed: no encoder can
// shrink it much, and any pixel a reader gets wrong shows.
#pragma once

#include <cstdint>
#include <random>

#include "picture/bitmap.h"

namespace tessellon {

inline Bitmap Noise(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, random() & 0xFFFFFF);
  }
  return bitmap;
}

}  // namespace tessellon
