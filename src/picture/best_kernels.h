// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: its inner loops, each with an SSE2 path (SIMD128 in the
// page) and a scalar twin that computes every value in the same order, so
// that both give the same answer to the bit: the nearest of up to 64
// colours, the steps between neighbouring pixels, and the dither's choice
// among a pixel's candidate colours. Inline: they run once a pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/best_point.h"

namespace tessellon::best {

struct Nearest {
  int index;     // the nearest colour; the lowest index wins a tie
  float first;   // its squared distance
  float second;  // the squared distance of the next nearest
};

// The nearest of up to 64 colours, four at a time where SSE2 is there (the
// searches of k-means are most of Best's time). Every distance is computed
// in the same order on both paths, the lowest index wins a tie, and the
// runner-up is the second smallest distance of all: the same answer either way.
class PointSearch {
 public:
  PointSearch(const std::vector<Point>& colours, const Metric& metric) : metric_(metric) {
    for (int i = 0; i < kLanes; ++i) {
      // Unused lanes lie far outside the colour cube: never the nearest.
      const Point c = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)]
                                                           : Point{1e5f, 1e5f, 1e5f};
      red_[i] = c.red;
      green_[i] = c.green;
      blue_[i] = c.blue;
    }
  }

  Nearest Find(const Point& colour) const {
#if defined(__SSE2__)
    const __m128 r = _mm_set1_ps(colour.red), g = _mm_set1_ps(colour.green),
                 b = _mm_set1_ps(colour.blue);
    const __m128 wr = _mm_set1_ps(metric_.red), wg = _mm_set1_ps(metric_.green),
                 wb = _mm_set1_ps(metric_.blue);
    __m128 best = _mm_set1_ps(3.0e38f), second = best;
    __m128i bestIndex = _mm_setzero_si128();
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    for (int v = 0; v < kLanes; v += 4, index = _mm_add_epi32(index, four)) {
      const __m128 dr = _mm_sub_ps(_mm_load_ps(&red_[v]), r);
      const __m128 dg = _mm_sub_ps(_mm_load_ps(&green_[v]), g);
      const __m128 db = _mm_sub_ps(_mm_load_ps(&blue_[v]), b);
      const __m128 d = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dr, dr), wr), _mm_mul_ps(_mm_mul_ps(dg, dg), wg)),
          _mm_mul_ps(_mm_mul_ps(db, db), wb));
      const __m128i closer = _mm_castps_si128(_mm_cmplt_ps(d, best));
      bestIndex = _mm_or_si128(_mm_and_si128(closer, index), _mm_andnot_si128(closer, bestIndex));
      second = _mm_min_ps(second, _mm_max_ps(d, best));
      best = _mm_min_ps(d, best);
    }
    // The least of the four lanes and the lowest index among the lanes that
    // have it (lanes hold different indices); the runner-up is the least of
    // the other lanes' bests and that lane's own runner-up (every lane's
    // runner-up is at least its best, so all of them may count).
    const auto smallest = [](__m128 x) {
      x = _mm_min_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 3, 2)));
      return _mm_min_ps(x, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1)));
    };
    const __m128 least = smallest(best);
    const __m128 indices = _mm_cvtepi32_ps(bestIndex);
    const __m128 tied = _mm_cmpeq_ps(best, least);
    const __m128 lowest =
        smallest(_mm_or_ps(_mm_and_ps(tied, indices), _mm_andnot_ps(tied, _mm_set1_ps(1e9f))));
    const __m128 found = _mm_cmpeq_ps(indices, lowest);
    const __m128 others =
        _mm_or_ps(_mm_and_ps(found, _mm_set1_ps(3.0e38f)), _mm_andnot_ps(found, best));
    return {static_cast<int>(_mm_cvtss_f32(lowest)), _mm_cvtss_f32(least),
            _mm_cvtss_f32(smallest(_mm_min_ps(others, second)))};
#else
    Nearest nearest{0, 3.0e38f, 3.0e38f};
    for (int i = 0; i < kLanes; ++i) {
      const float dr = red_[i] - colour.red, dg = green_[i] - colour.green,
                  db = blue_[i] - colour.blue;
      const float d =
          (dr * dr) * metric_.red + (dg * dg) * metric_.green + (db * db) * metric_.blue;
      if (d < nearest.first) {
        nearest.second = nearest.first;
        nearest.first = d;
        nearest.index = i;
      } else if (d < nearest.second) {
        nearest.second = d;
      }
    }
    return nearest;
#endif
  }

 private:
  static constexpr int kLanes = 64;
  Metric metric_;
  alignas(16) float red_[kLanes];
  alignas(16) float green_[kLanes];
  alignas(16) float blue_[kLanes];
};

// steps[i] = |a[i] - b[i]| summed over the three planes (each `plane`
// bytes after the last), for i below `count`: 16 at a time where SSE2 is there.
inline void PlaneSteps(const std::uint8_t* a, const std::uint8_t* b, std::size_t plane,
                       std::size_t count, std::uint16_t* steps) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= count; i += 16) {
    __m128i low = zero, high = zero;
    for (std::size_t c = 0; c < 3; ++c) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c * plane + i));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c * plane + i));
      const __m128i d = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(d, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(d, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + i), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + i + 8), high);
  }
#endif
  for (; i < count; ++i) {
    int sum = 0;
    for (std::size_t c = 0; c < 3; ++c) sum += std::abs(a[c * plane + i] - b[c * plane + i]);
    steps[i] = static_cast<std::uint16_t>(sum);
  }
}

// std::clamp for values that are never NaN, as a minimum and a maximum
// without a branch (the dither's values are often random, and a branch on
// them is guessed wrong). The two paths may differ only in the sign of a zero.
inline float Within(float value, float low, float high) {
#if defined(__SSE2__)
  return _mm_cvtss_f32(
      _mm_min_ss(_mm_max_ss(_mm_set_ss(value), _mm_set_ss(low)), _mm_set_ss(high)));
#else
  return std::min(std::max(value, low), high);
#endif
}

// The choice among kChoices candidate colours (channel by channel, the
// pixel's nearest first) that a pixel of colour `own` wanting `want` takes:
// the least cost, the first on a tie. A candidate more than `maxReach` times
// as far (squared, by `metric`) from `own` as the nearest is barred; each pays `stayNear`
// for each unit of squared distance it adds over the nearest. Both paths
// compute every lane's distances in the same order, so they agree to the bit.
template <std::size_t kChoices>
inline std::size_t PickChoice(const float* red, const float* green, const float* blue,
                              const Point& own, const Point& want, const Metric& metric,
                              float maxReach, float stayNear) {
  static_assert(kChoices % 4 == 0);
  constexpr int kQuads = kChoices / 4;
  constexpr float kBarred = 3.0e38f;
#if defined(__SSE2__)
  const auto distance = [&metric](__m128 r, __m128 g, __m128 b, const Point& p) {
    const __m128 dr = _mm_sub_ps(r, _mm_set1_ps(p.red));
    const __m128 dg = _mm_sub_ps(g, _mm_set1_ps(p.green));
    const __m128 db = _mm_sub_ps(b, _mm_set1_ps(p.blue));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(dr, dr), _mm_set1_ps(metric.red)),
                                 _mm_mul_ps(_mm_mul_ps(dg, dg), _mm_set1_ps(metric.green))),
                      _mm_mul_ps(_mm_mul_ps(db, db), _mm_set1_ps(metric.blue)));
  };
  __m128 cost[kQuads];
  const float nearest = SquaredDistance(own, {red[0], green[0], blue[0]}, metric);
  const __m128 nearestAway = _mm_set1_ps(nearest);
  const __m128 reach = _mm_set1_ps(maxReach * nearest);
  for (int half = 0; half < kQuads; ++half) {
    const __m128 r = _mm_loadu_ps(red + 4 * half), g = _mm_loadu_ps(green + 4 * half),
                 b = _mm_loadu_ps(blue + 4 * half);
    const __m128 away = distance(r, g, b, own);
    const __m128 c = _mm_add_ps(distance(r, g, b, want),
                                _mm_mul_ps(_mm_set1_ps(stayNear), _mm_sub_ps(away, nearestAway)));
    const __m128 allowed = _mm_cmple_ps(away, reach);
    cost[half] = _mm_or_ps(_mm_and_ps(allowed, c), _mm_andnot_ps(allowed, _mm_set1_ps(kBarred)));
  }
  __m128 least = cost[0];
  for (int q = 1; q < kQuads; ++q) least = _mm_min_ps(least, cost[q]);
  least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
  int found = 0;
  for (int q = 0; q < kQuads; ++q)
    found |= _mm_movemask_ps(_mm_cmpeq_ps(cost[q], least)) << (4 * q);
  return static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
#else
  std::array<float, kChoices> cost;
  const float nearest = SquaredDistance(own, {red[0], green[0], blue[0]}, metric);
  const float reach = maxReach * nearest;
  for (std::size_t j = 0; j < kChoices; ++j) {
    const Point choice{red[j], green[j], blue[j]};
    const float away = SquaredDistance(own, choice, metric);
    cost[j] = away <= reach ? SquaredDistance(want, choice, metric) + stayNear * (away - nearest)
                            : kBarred;
  }
  return static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
#endif
}

}  // namespace tessellon::best
