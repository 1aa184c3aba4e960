// SPDX-License-Identifier: GPL-3.0-or-later
// The picture both picture benchmarks reduce as their worst case.
#pragma once

#include <random>
#include <vector>

#include "picture/bitmap.h"

namespace tessellon {

// A photo-like picture: smooth gradients plus a little noise, with every one
// of the 13,440 pixels a colour of its own: the most work a reduction can get.
inline const Bitmap& DistinctColourPicture() {
  static const Bitmap picture = [] {
    Bitmap bitmap(kPictureWidth, kPictureHeight);
    std::mt19937 random(1);
    std::vector<bool> used(1u << 24);
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        TColor colour;
        do {
          colour = MakeColor(static_cast<std::uint8_t>(x * 2 + random() % 9),
                             static_cast<std::uint8_t>(y * 2 + random() % 9),
                             static_cast<std::uint8_t>((x + y) + random() % 32));
        } while (used[colour]);
        used[colour] = true;
        bitmap.SetPixel(x, y, colour);
      }
    }
    return bitmap;
  }();
  return picture;
}

}  // namespace tessellon
