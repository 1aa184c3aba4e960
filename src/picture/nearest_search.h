// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to the codec: NearestPaletteIndex for many colours against one
// palette. Gives exactly NearestPaletteIndex's result (truncated distance,
// lower index wins ties) without a square root per entry.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

// WebAssembly builds define __SSE2__ too (emulated on SIMD128); their own
// integer path comes first.
#if defined(__wasm_simd128__) && !defined(TESSELLON_SCALAR_SEARCH)
#define TESSELLON_NEAREST_SIMD128 1
#include <wasm_simd128.h>
#elif defined(__SSE2__) && !defined(TESSELLON_SCALAR_SEARCH)
#define TESSELLON_NEAREST_SSE2 1
#include <emmintrin.h>
#endif

#include "picture/codec.h"

namespace tessellon::detail {

// The integer square root: the largest r with r * r <= value. The double
// root is exact enough (the fix-ups never fire for 32-bit values; they only
// make the claim obvious).
inline std::uint32_t IntegerSqrt(std::uint32_t value) {
  std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
  while (root * root > value) --root;
  while ((root + 1) * (root + 1) <= value) ++root;
  return static_cast<std::uint32_t>(root);
}

inline std::uint32_t SquaredDistance(TColor a, TColor b) {
  const int red = RedOf(a) - RedOf(b);
  const int green = GreenOf(a) - GreenOf(b);
  const int blue = BlueOf(a) - BlueOf(b);
  return static_cast<std::uint32_t>(red * red + green * green + blue * blue);
}

// d(a, b): the truncated distance.
inline std::uint32_t Distance(TColor a, TColor b) { return IntegerSqrt(SquaredDistance(a, b)); }

// The truncated distance of entry i equals the smallest one, m, exactly when
// D_i < (m + 1)^2; the first such entry is the one that a
// sequential strict-improvement scan keeps. So: all 63 squared distances,
// their minimum, one root, and the first entry below the bound.
class NearestSearch {
 public:
  explicit NearestSearch(const PaletteTable& palette);

  std::uint8_t Find(TColor color) const {
    if (entries_ == 0) return 0;
    const std::int32_t red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
#if defined(TESSELLON_NEAREST_SIMD128)
    // D_i = |p_i|^2 - 2 p_i.c + |c|^2. The last term is the same for every
    // entry, so the minimum and the bound are taken on the rest: one
    // multiply-add of 16-bit (red, green) pairs and one of (blue, 0) pairs
    // against the colour's doubled negatives, plus the entry's own norm, all
    // in 32-bit integer lanes (SIMD128 has their minimum and compare).
    const auto twiceRed = static_cast<std::int16_t>(-2 * red);
    const auto twiceGreen = static_cast<std::int16_t>(-2 * green);
    const auto twiceBlue = static_cast<std::int16_t>(-2 * blue);
    const v128_t colourRedGreen = wasm_i16x8_make(twiceRed, twiceGreen, twiceRed, twiceGreen,
                                                  twiceRed, twiceGreen, twiceRed, twiceGreen);
    const v128_t colourBlue =
        wasm_i16x8_make(twiceBlue, 0, twiceBlue, 0, twiceBlue, 0, twiceBlue, 0);
    v128_t partial[kLanes / 4];
    v128_t smallest = wasm_i32x4_splat(INT32_MAX);
#pragma clang loop unroll(full)
    for (int v = 0; v < kLanes / 4; ++v) {
      partial[v] = wasm_i32x4_add(wasm_i32x4_add(wasm_i32x4_dot_i16x8(redGreen_[v], colourRedGreen),
                                                 wasm_i32x4_dot_i16x8(blue_[v], colourBlue)),
                                  norm_[v]);
      smallest = wasm_i32x4_min(smallest, partial[v]);
    }
    smallest = wasm_i32x4_min(smallest, wasm_i32x4_shuffle(smallest, smallest, 2, 3, 0, 1));
    smallest = wasm_i32x4_min(smallest, wasm_i32x4_shuffle(smallest, smallest, 1, 0, 3, 2));
    const std::int32_t own = red * red + green * green + blue * blue;
    const auto minimum = static_cast<std::uint32_t>(wasm_i32x4_extract_lane(smallest, 0) + own);
    const std::uint32_t next = IntegerSqrt(minimum) + 1;
    const v128_t limit = wasm_i32x4_splat(static_cast<std::int32_t>(next * next) - own);
#pragma clang loop unroll(full)
    for (int v = 0; v < kLanes / 4; ++v) {
      const auto below =
          static_cast<unsigned>(wasm_i32x4_bitmask(wasm_i32x4_lt(partial[v], limit)));
      if (below != 0) return static_cast<std::uint8_t>(4 * v + __builtin_ctz(below) + 1);
    }
    return 0;
#elif defined(TESSELLON_NEAREST_SSE2)
    // Lanes of (red, green) and (blue, 0) as 16-bit pairs: one multiply-add
    // per pair gives red^2 + green^2 and blue^2 as 32-bit lanes.
    const __m128i colourRedGreen = _mm_set1_epi32((green << 16) | red);
    const __m128i colourBlue = _mm_set1_epi32(blue);
    // The squared distances as floats (exact: real ones are below 2^18) for
    // SSE2's minimum and compare.
    __m128 squared[kLanes / 4];
    __m128 smallest = _mm_set1_ps(3.0e38f);
    for (int v = 0; v < kLanes / 4; ++v) {
      const __m128i rg = _mm_sub_epi16(redGreen_[v], colourRedGreen);
      const __m128i b = _mm_sub_epi16(blue_[v], colourBlue);
      squared[v] = _mm_cvtepi32_ps(_mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b, b)));
      smallest = _mm_min_ps(smallest, squared[v]);
    }
    smallest = _mm_min_ps(smallest, _mm_shuffle_ps(smallest, smallest, _MM_SHUFFLE(1, 0, 3, 2)));
    smallest = _mm_min_ps(smallest, _mm_shuffle_ps(smallest, smallest, _MM_SHUFFLE(2, 3, 0, 1)));
    const auto minimum = static_cast<std::uint32_t>(_mm_cvtss_f32(smallest));
    const std::uint32_t next = IntegerSqrt(minimum) + 1;
    const __m128 limit = _mm_set1_ps(static_cast<float>(next * next));
    for (int v = 0;; ++v) {
      const int below = _mm_movemask_ps(_mm_cmplt_ps(squared[v], limit));
      if (below != 0)
        return static_cast<std::uint8_t>(4 * v + __builtin_ctz(static_cast<unsigned>(below)) + 1);
    }
#else
    std::int32_t squared[kLanes];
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
#endif
  }

 private:
  static constexpr int kLanes = 64;            // entries 1..63, padded with far-away colours
  static constexpr std::int32_t kFar = 10000;  // squared distance above 2.8e8 from any colour
  int entries_ = 0;
#if defined(TESSELLON_NEAREST_SIMD128)
  v128_t redGreen_[kLanes / 4];  // (red, green) of each entry as 16-bit pairs
  v128_t blue_[kLanes / 4];      // (blue, 0)
  v128_t norm_[kLanes / 4];      // red^2 + green^2 + blue^2; padding far above any real sum
#elif defined(TESSELLON_NEAREST_SSE2)
  __m128i redGreen_[kLanes / 4];
  __m128i blue_[kLanes / 4];
#else
  std::int32_t red_[kLanes];
  std::int32_t green_[kLanes];
  std::int32_t blue_[kLanes];
#endif
};

}  // namespace tessellon::detail
