// Internal to the codec: NearestPaletteIndex for many colours against one
// palette. Gives exactly NearestPaletteIndex's result (truncated distance,
// lower index wins ties) without a square root per entry.
#pragma once

#include <array>
#include <cstdint>

#include "picture/codec.h"

namespace tessellon::detail {

// The integer square root: the largest r with r * r <= value.
inline std::uint32_t IntegerSqrt(std::uint32_t value) {
  std::uint32_t root = 0;
  for (std::uint32_t bit = 1u << 15; bit != 0; bit >>= 1) {
    const std::uint32_t trial = root | bit;
    if (trial * trial <= value) root = trial;
  }
  return root;
}

inline std::uint32_t SquaredDistance(TColor a, TColor b) {
  const int red = RedOf(a) - RedOf(b);
  const int green = GreenOf(a) - GreenOf(b);
  const int blue = BlueOf(a) - BlueOf(b);
  return static_cast<std::uint32_t>(red * red + green * green + blue * blue);
}

// d(a, b): the truncated distance.
inline std::uint32_t Distance(TColor a, TColor b) { return IntegerSqrt(SquaredDistance(a, b)); }

class NearestSearch {
 public:
  explicit NearestSearch(const PaletteTable& palette);

  std::uint8_t Find(TColor color) const {
    if (entries_ == 0) return 0;
    // The truncated distance of entry i equals the smallest one, m, exactly
    // when D_i < (m + 1)^2; the first such entry is the one the sequential
    // strict-improvement scan keeps.
    std::int32_t squared[kLanes];
    const std::int32_t red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
    std::int32_t smallest = INT32_MAX;
    for (int i = 0; i < kLanes; ++i) {
      const std::int32_t dr = red_[i] - red, dg = green_[i] - green, db = blue_[i] - blue;
      squared[i] = dr * dr + dg * dg + db * db;
      smallest = squared[i] < smallest ? squared[i] : smallest;
    }
    const std::uint32_t next = IntegerSqrt(static_cast<std::uint32_t>(smallest)) + 1;
    const std::int32_t limit = static_cast<std::int32_t>(next * next);
    int i = 0;
    while (squared[i] >= limit) ++i;
    return static_cast<std::uint8_t>(i + 1);
  }

 private:
  static constexpr int kLanes = 64;  // entries 1..63, padded with far-away colours
  int entries_ = 0;
  alignas(32) std::int32_t red_[kLanes];
  alignas(32) std::int32_t green_[kLanes];
  alignas(32) std::int32_t blue_[kLanes];
};

}  // namespace tessellon::detail
