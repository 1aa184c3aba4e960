// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/best_census.h"

#include <algorithm>
#include <array>
#include <memory>

#include "picture/best_kernels.h"

namespace tessellon::best {
namespace {

constexpr int kFinestCellBits = 6;
constexpr int kCoarsestCellBits = 3;
constexpr std::size_t kMaxCells = 1500;

std::uint32_t CellKey(TColor c, int bits) {
  const int shift = 8 - bits;
  return (static_cast<std::uint32_t>(RedOf(c) >> shift) << (2 * bits)) |
         (static_cast<std::uint32_t>(GreenOf(c) >> shift) << bits) |
         static_cast<std::uint32_t>(BlueOf(c) >> shift);
}

// The finest cell size that gives at most kMaxCells cells. A count stops as
// soon as it passes kMaxCells.
int CellBits(const std::vector<TColor>& colours) {
  if (colours.size() <= kMaxCells) return 8;  // a cell for each colour: the palette is exact
  std::vector<std::uint64_t> seen;
  for (int bits = kFinestCellBits; bits > kCoarsestCellBits; --bits) {
    seen.assign((std::size_t{1} << (3 * bits)) / 64 + 1, 0);
    std::size_t cells = 0;
    for (const TColor c : colours) {
      const std::uint32_t key = CellKey(c, bits);
      std::uint64_t& word = seen[key / 64];
      const std::uint64_t bit = std::uint64_t{1} << (key % 64);
      cells += (word & bit) == 0;
      word |= bit;
      if (cells > kMaxCells) break;
    }
    if (cells <= kMaxCells) return bits;
  }
  return kCoarsestCellBits;
}

}  // namespace

std::vector<std::uint16_t> LargestSteps(const Bitmap& bitmap) {
  constexpr std::size_t kWidth = kPictureWidth, kAll = kPixels;
  // The picture as three planes, so that neighbours are neighbouring bytes.
  // Work space left uninitialised: every byte read is written first.
  const std::unique_ptr<std::uint8_t[]> planes(new std::uint8_t[3 * kAll]);
  const std::uint8_t* p = bitmap.Data();
  for (std::size_t i = 0; i < kAll; ++i, p += 3) {
    planes[i] = p[0];
    planes[kAll + i] = p[1];
    planes[2 * kAll + i] = p[2];
  }
  // Each step between two neighbours, taken once, with zeros where a pixel
  // has no neighbour (a step is never below 0, so a zero changes no
  // largest): across[i + 1] lies between pixel i and i + 1, down[i + width]
  // between pixel i and the one below it.
  const std::unique_ptr<std::uint16_t[]> across(new std::uint16_t[kAll + 1]);
  const std::unique_ptr<std::uint16_t[]> down(new std::uint16_t[kAll + kWidth]);
  PlaneSteps(planes.get(), planes.get() + 1, kAll, kAll - 1, across.get() + 1);
  across[0] = 0;
  for (std::size_t end = kWidth; end <= kAll; end += kWidth) across[end] = 0;  // row ends
  PlaneSteps(planes.get(), planes.get() + kWidth, kAll, kAll - kWidth, down.get() + kWidth);
  std::fill_n(down.get(), kWidth, std::uint16_t{0});
  std::fill_n(down.get() + kAll, kWidth, std::uint16_t{0});
  std::vector<std::uint16_t> largest(kAll);
  for (std::size_t i = 0; i < kAll; ++i)
    largest[i] = std::max(std::max(across[i], across[i + 1]), std::max(down[i], down[i + kWidth]));
  return largest;
}

std::vector<float> PaletteWeights(const std::vector<std::uint16_t>& largestSteps, bool dither) {
  constexpr float kStepScale = 24;
  // The weight of each possible step (0..765), worked out once.
  const auto table = [](float gain) {
    std::array<float, 766> weights{};
    for (std::size_t s = 0; s < weights.size(); ++s)
      weights[s] = 1.0f + gain * kStepScale / (kStepScale + static_cast<float>(s));
    return weights;
  };
  static const std::array<float, 766> kPlain = table(0.5f), kDithered = table(-0.8f);
  const std::array<float, 766>& weightOfStep = dither ? kDithered : kPlain;
  std::vector<float> weight(largestSteps.size());
  for (std::size_t i = 0; i < weight.size(); ++i) weight[i] = weightOfStep[largestSteps[i]];
  return weight;
}

ColourCensus TakeCensus(const Bitmap& bitmap) {
  // Each slot holds the index of a colour of the census; a run of pixels of
  // one colour (common in graphics) skips the table.
  constexpr std::size_t kSlots = 1u << 15;  // at most 13,440 colours: under half full
  constexpr std::uint16_t kEmpty = 0xFFFF;
  std::vector<std::uint16_t> slotIndex(kSlots, kEmpty);
  ColourCensus census;
  census.colours.reserve(1024);
  census.pixelColour.resize(kPixels);
  const std::uint8_t* p = bitmap.Data();
  TColor last = 0xFFFFFFFFu;
  std::uint16_t lastIndex = 0;
  for (int i = 0; i < kPixels; ++i, p += 3) {
    const TColor colour = MakeColor(p[0], p[1], p[2]);
    if (colour != last) {
      std::size_t slot = (colour * 2654435761u) >> 17;
      while (slotIndex[slot] != kEmpty && census.colours[slotIndex[slot]] != colour)
        slot = (slot + 1) & (kSlots - 1);
      if (slotIndex[slot] == kEmpty) {
        slotIndex[slot] = static_cast<std::uint16_t>(census.colours.size());
        census.colours.push_back(colour);
      }
      last = colour;
      lastIndex = slotIndex[slot];
    }
    census.pixelColour[static_cast<std::size_t>(i)] = lastIndex;
  }
  return census;
}

void WeighCensus(ColourCensus& census, const std::vector<float>& visibility) {
  // Each colour's pixels are added in pixel order; a run of one colour adds
  // up in a register instead of through memory.
  census.weights.assign(census.colours.size(), 0.0f);
  std::uint16_t runColour = census.pixelColour[0];
  float runWeight = 0;
  for (std::size_t i = 0; i < kPixels; ++i) {
    const std::uint16_t colour = census.pixelColour[i];
    if (colour != runColour) {
      census.weights[runColour] = runWeight;
      runColour = colour;
      runWeight = census.weights[colour];
    }
    runWeight += visibility[i];
  }
  census.weights[runColour] = runWeight;
}

std::vector<std::uint8_t> FlatPixels(const ColourCensus& census) {
  constexpr int kWidth = kPictureWidth;
  const auto same = [&](int i, int j) {
    return census.pixelColour[static_cast<std::size_t>(i)] ==
           census.pixelColour[static_cast<std::size_t>(j)];
  };
  // The pixel matches its left and right neighbours.
  std::vector<bool> across(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    const int x = i % kWidth;
    across[static_cast<std::size_t>(i)] =
        (x == 0 || same(i, i - 1)) && (x + 1 == kWidth || same(i, i + 1));
  }
  std::vector<std::uint8_t> flat(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    const bool above =
        i < kWidth || (same(i, i - kWidth) && across[static_cast<std::size_t>(i - kWidth)]);
    const bool below = i + kWidth >= kPixels ||
                       (same(i, i + kWidth) && across[static_cast<std::size_t>(i + kWidth)]);
    flat[static_cast<std::size_t>(i)] = above && below && across[static_cast<std::size_t>(i)];
  }
  return flat;
}

Cells GroupIntoCells(const ColourCensus& census, const std::vector<Point>& points) {
  const int bits = CellBits(census.colours);
  constexpr std::size_t kSlots = 1u << 12;  // at most kMaxCells cells: under half full
  static_assert(2 * kMaxCells < kSlots);
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> slotKey(kSlots, kEmpty);
  std::vector<std::uint16_t> slotCell(kSlots);
  std::vector<Sums> sums;
  Cells cells;
  cells.cellOfColour.resize(census.colours.size());
  for (std::size_t i = 0; i < census.colours.size(); ++i) {
    const std::uint32_t key = CellKey(census.colours[i], bits);
    std::size_t slot = (key * 2654435761u) >> 20;
    while (slotKey[slot] != kEmpty && slotKey[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (slotKey[slot] == kEmpty) {
      slotKey[slot] = key;
      slotCell[slot] = static_cast<std::uint16_t>(sums.size());
      sums.emplace_back();
    }
    cells.cellOfColour[i] = slotCell[slot];
    sums[slotCell[slot]].Add(points[i], census.weights[i]);
  }
  for (const Sums& cell : sums) {
    cells.points.push_back(cell.Mean());
    cells.weights.push_back(static_cast<float>(cell.weight));
  }
  return cells;
}

}  // namespace tessellon::best
