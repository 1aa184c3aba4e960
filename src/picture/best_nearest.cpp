// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/best_nearest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "picture/best_kernels.h"

namespace tessellon::best {

std::vector<int> NearestOfColours(const std::vector<Point>& points,
                                  const std::vector<TColor>& colours,
                                  const std::vector<int>& guesses, const Metric& metric,
                                  const std::vector<TColor>* before) {
  const std::vector<Point> palette = PointsOf(colours);
  const std::size_t k = palette.size();
  std::vector<std::uint8_t> group(points.size());
  std::array<float, kMaxColours + 1> reach{};
  std::array<bool, kMaxColours + 1> guessed{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int guess = guesses[i];
    const bool known = guess >= 0 && guess < static_cast<int>(k);
    group[i] = static_cast<std::uint8_t>(known ? guess : static_cast<int>(k));
    guessed[group[i]] = true;
    if (known) {
      const std::size_t g = static_cast<std::size_t>(guess);
      reach[g] = std::max(reach[g], SquaredDistance(points[i], palette[g], metric));
    }
  }
  // Lanes of every list one after the other, each list padded to
  // four with lanes outside the colour cube, farther from every
  // colour in it than any two colours of the cube are from each
  // other (and less than 2^22 away). Work space left
  // uninitialised: every lane read is written first.
  constexpr float kOutside = 600;
  constexpr std::size_t kCapacity = (kMaxColours + 1) * (kMaxColours + 1);
  const std::unique_ptr<float[]> store(new float[3 * kCapacity]);
  float* const red = store.get();
  float* const green = red + kCapacity;
  float* const blue = green + kCapacity;
  // Each lane's palette index, with bit 30 set (see below).
  const std::unique_ptr<std::int32_t[]> tags(new std::int32_t[kCapacity]);
  std::size_t used = 0;
  const auto add = [&](const Point& c, std::size_t i) {
    red[used] = c.red;
    green[used] = c.green;
    blue[used] = c.blue;
    tags[used] = static_cast<std::int32_t>((1u << 30) | i);
    ++used;
  };
  std::array<float, kMaxColours * kMaxColours> between;
  for (std::size_t g = 0; g < k; ++g) {
    between[g * k + g] = 0;
    for (std::size_t j = g + 1; j < k; ++j)
      between[g * k + j] = between[j * k + g] = SquaredDistance(palette[g], palette[j], metric);
  }
  // A guess that moved may lose colours to any other; one that
  // did not, only to those that moved. (The search takes the
  // least key, so a list's order does not matter.)
  std::array<bool, kMaxColours> moved;
  std::array<std::uint8_t, kMaxColours> movedColours;
  std::size_t movedCount = 0;
  for (std::size_t j = 0; j < k; ++j) {
    moved[j] = !before || (*before)[j] != colours[j];
    movedColours[movedCount] = static_cast<std::uint8_t>(j);
    movedCount += moved[j];
  }
  std::array<std::uint32_t, kMaxColours + 2> begin{};
  for (std::size_t g = 0; g <= k; ++g) {
    begin[g] = static_cast<std::uint32_t>(used);
    if (!guessed[g]) continue;  // an empty list
    const float limit = 4 * reach[g];
    if (g == k) {
      for (std::size_t j = 0; j < k; ++j) add(palette[j], j);
    } else if (moved[g]) {
      for (std::size_t j = 0; j < k; ++j) {
        if (between[g * k + j] <= limit) add(palette[j], j);
      }
    } else {
      add(palette[g], g);
      for (std::size_t m = 0; m < movedCount; ++m) {
        const std::size_t j = movedColours[m];
        if (between[g * k + j] <= limit) add(palette[j], j);
      }
    }
    while (used % 4 != 0) add({kOutside, kOutside, kOutside}, k);
  }
  begin[k + 1] = static_cast<std::uint32_t>(used);
  std::vector<int> nearest(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const std::uint32_t first = begin[group[i]], last = begin[group[i] + 1u];
    // Distances are whole numbers below 2^22 and indices below
    // 64, so distance * 64 + index orders by distance and then by
    // index; with bit 30 set it is the bit pattern of a positive
    // normal float, which orders as the number does: one minimum
    // finds both.
#if defined(__SSE2__)
    const __m128 r = _mm_set1_ps(p.red), g = _mm_set1_ps(p.green), b = _mm_set1_ps(p.blue);
    const __m128 wr = _mm_set1_ps(metric.red), wg = _mm_set1_ps(metric.green),
                 wb = _mm_set1_ps(metric.blue);
    __m128 best = _mm_castsi128_ps(_mm_set1_epi32(0x7F000000));
    for (std::uint32_t v = first; v < last; v += 4) {
      const __m128 dr = _mm_sub_ps(_mm_loadu_ps(red + v), r);
      const __m128 dg = _mm_sub_ps(_mm_loadu_ps(green + v), g);
      const __m128 db = _mm_sub_ps(_mm_loadu_ps(blue + v), b);
      const __m128 d = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(dr, dr), wr), _mm_mul_ps(_mm_mul_ps(dg, dg), wg)),
          _mm_mul_ps(_mm_mul_ps(db, db), wb));
      const __m128i key = _mm_or_si128(_mm_slli_epi32(_mm_cvttps_epi32(d), 6),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(&tags[v])));
      best = _mm_min_ps(best, _mm_castsi128_ps(key));
    }
    best = _mm_min_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = _mm_min_ps(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1)));
    nearest[i] = _mm_cvtsi128_si32(_mm_castps_si128(best)) & 63;
#else
    std::int32_t best = 0x7F000000;
    for (std::uint32_t v = first; v < last; ++v) {
      const auto d =
          static_cast<std::int32_t>(SquaredDistance(p, {red[v], green[v], blue[v]}, metric));
      best = std::min(best, (d << 6) | tags[v]);
    }
    nearest[i] = best & 63;
#endif
  }
  return nearest;
}

std::vector<int> GuessesByCell(const Cells& cells, const std::vector<TColor>& colours,
                               const Metric& metric) {
  const PointSearch search(PointsOf(colours), metric);
  std::vector<int> cellGuess(cells.points.size());
  for (std::size_t cell = 0; cell < cells.points.size(); ++cell)
    cellGuess[cell] = search.Find(cells.points[cell]).index;
  std::vector<int> guesses(cells.cellOfColour.size());
  for (std::size_t i = 0; i < guesses.size(); ++i) guesses[i] = cellGuess[cells.cellOfColour[i]];
  return guesses;
}

}  // namespace tessellon::best
