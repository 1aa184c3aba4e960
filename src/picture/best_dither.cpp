// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/best_dither.h"

#include <array>
#include <cstddef>
#include <utility>

#include "picture/best_kernels.h"

namespace tessellon::best {
namespace {

// How far a dither may go. A pixel chooses among its nearest palette colour
// and that colour's kDitherChoices - 1 nearest others, never one more than
// kMaxDitherReach times as far (squared) from its own colour as its nearest
// (so a colour the palette holds is kept), and each choice pays kStayNear
// for each unit of squared distance it adds over the nearest: of two
// choices that serve the carried error alike, the nearer one.
constexpr std::size_t kDitherChoices = 16;
constexpr float kMaxDitherReach = 100;
constexpr float kStayNear = 0.1f;
// The carried error fades with the largest step to a neighbour (half at
// kEdgeStep): smooth ramps pass it all on, edges hide it and drop it.
constexpr float kEdgeStep = 96;
// A bound on each channel of the carried error: enough to cross the gap
// between two palette colours of a wide gradient, so that the mix follows it.
constexpr float kMaxCarry = 64;

// Each pixel's choice by serpentine Floyd-Steinberg diffusion in sRGB (the
// values a blurred look compares), starting from `nearest`, each census
// colour's nearest palette colour.
void DiffuseOnce(const ColourCensus& census, const std::vector<int>& nearest,
                 const std::vector<Point>& points, const std::vector<std::uint8_t>& flat,
                 const std::vector<std::uint16_t>& largestSteps,
                 std::vector<std::uint8_t>& chosenOf, const Metric& metric) {
  static const std::array<float, 766> kCarryOfStep = [] {
    std::array<float, 766> table{};
    for (std::size_t s = 0; s < table.size(); ++s)
      table[s] = kEdgeStep / (kEdgeStep + static_cast<float>(s));
    return table;
  }();
  // Each colour's choices, itself first and then the nearest others (the
  // lower index on a tie), channel by channel; a palette of fewer colours
  // repeats its own.
  const std::size_t count = points.size();
  std::vector<float> red(count * kDitherChoices), green(red.size()), blue(red.size());
  std::vector<std::uint8_t> index(red.size());
  for (std::size_t c = 0; c < count; ++c) {
    // The least (distance, index) pairs in order, by insertion.
    std::array<std::pair<float, std::uint8_t>, kDitherChoices> order;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const std::pair<float, std::uint8_t> entry{
          j == c ? -1.0f : SquaredDistance(points[c], points[j], metric),
          static_cast<std::uint8_t>(j)};
      if (kept == kDitherChoices && !(entry < order[kept - 1])) continue;
      std::size_t place = kept < kDitherChoices ? kept++ : kept - 1;
      for (; place > 0 && entry < order[place - 1]; --place) order[place] = order[place - 1];
      order[place] = entry;
    }
    for (std::size_t j = 0; j < kDitherChoices; ++j) {
      const std::uint8_t other = order[j < kept ? j : 0].second;
      index[c * kDitherChoices + j] = other;
      red[c * kDitherChoices + j] = points[other].red;
      green[c * kDitherChoices + j] = points[other].green;
      blue[c * kDitherChoices + j] = points[other].blue;
    }
  }
  constexpr int kRow = (kPictureWidth + 2) * 3;  // one pixel of margin on each side
  std::array<float, kRow> current{}, next{};
  for (int y = 0; y < kPictureHeight; ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    next.fill(0.0f);
    for (int i = 0; i < kPictureWidth; ++i) {
      const int x = forward ? i : kPictureWidth - 1 - i;
      const std::size_t at = static_cast<std::size_t>(y * kPictureWidth + x);
      const std::uint16_t censusColour = census.pixelColour[at];
      const auto plain = static_cast<std::size_t>(nearest[censusColour]);
      if (flat[at]) {
        chosenOf[at] = static_cast<std::uint8_t>(plain);
        continue;  // nothing taken, nothing passed on
      }
      const float* error = &current[static_cast<std::size_t>(x + 1) * 3];
      const Point own = PointOf(census.colours[censusColour]);
      const Point want{Within(own.red + error[0], 0.0f, 255.0f),
                       Within(own.green + error[1], 0.0f, 255.0f),
                       Within(own.blue + error[2], 0.0f, 255.0f)};
      const std::size_t first = plain * kDitherChoices;
      const std::size_t pick = PickChoice<kDitherChoices>(
          &red[first], &green[first], &blue[first], own, want, metric, kMaxDitherReach, kStayNear);
      chosenOf[at] = index[first + pick];
      const float carry = kCarryOfStep[largestSteps[at]];
      const float rest[3] = {
          Within((want.red - red[first + pick]) * carry, -kMaxCarry, kMaxCarry),
          Within((want.green - green[first + pick]) * carry, -kMaxCarry, kMaxCarry),
          Within((want.blue - blue[first + pick]) * carry, -kMaxCarry, kMaxCarry)};
      for (std::size_t c = 0; c < 3; ++c) {
        current[static_cast<std::size_t>(x + 1 + step) * 3 + c] += rest[c] * (7.0f / 16);
        next[static_cast<std::size_t>(x + 1 - step) * 3 + c] += rest[c] * (3.0f / 16);
        next[static_cast<std::size_t>(x + 1) * 3 + c] += rest[c] * (5.0f / 16);
        next[static_cast<std::size_t>(x + 1 + step) * 3 + c] += rest[c] * (1.0f / 16);
      }
    }
    std::swap(current, next);
  }
}

}  // namespace

PaletteTable Dither(Bitmap& bitmap, const ColourCensus& census, const std::vector<int>& nearest,
                    const std::vector<TColor>& colours,
                    const std::vector<std::uint16_t>& largestSteps, const Metric& metric) {
  const std::size_t count = colours.size();
  std::vector<std::uint8_t> chosenOf(kPixels);
  DiffuseOnce(census, nearest, PointsOf(colours), FlatPixels(census), largestSteps, chosenOf,
              metric);
  PaletteTable palette{};
  std::array<bool, kMaxColours + 1> seen{};
  std::size_t used = 0;
  std::uint8_t* p = bitmap.Data();
  for (std::size_t i = 0; i < kPixels; ++i, p += 3) {
    const TColor colour = colours[chosenOf[i]];
    p[0] = RedOf(colour);
    p[1] = GreenOf(colour);
    p[2] = BlueOf(colour);
  }
  for (int i = kPixels - 1; i >= 0 && used < count; --i) {
    const std::size_t c = chosenOf[static_cast<std::size_t>(i)];
    if (!seen[c]) {
      seen[c] = true;
      palette[++used] = colours[c];
    }
  }
  return palette;
}

}  // namespace tessellon::best
