// SPDX-License-Identifier: GPL-3.0-or-later
// The two reductions as the editor calls them: Classic's merge passes (with
// Fit's kept colour put back), and Best's steps in order, from the census to
// the palette, the settling on whole colours and the painting.
#include "picture/colour_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/best_box_split.h"
#include "picture/best_census.h"
#include "picture/best_dither.h"
#include "picture/best_kmeans.h"
#include "picture/best_nearest.h"
#include "picture/best_point.h"

namespace tessellon {
namespace {

using namespace best;

// Rounds of k-means on cells of nearby colours; most pictures settle before
// the last.
constexpr int kRefineRounds = 6;
// Rounds of k-means on the picture's own colours, each taken alone, from
// where the cells left it: they place the palette finer than cells can.
constexpr int kExactRounds = 2;
// Rounds of the same on whole palette colours, each palette colour a whole
// sRGB colour; the rounds stop early once no colour moves.
constexpr int kSettleRounds = 2;

// Paints each pixel with the colour its census colour maps to.
void Paint(Bitmap& bitmap, const ColourCensus& census, const std::vector<TColor>& mapped) {
  std::uint8_t* p = bitmap.Data();
  for (int i = 0; i < kPixels; ++i, p += 3) {
    const TColor colour = mapped[census.pixelColour[static_cast<std::size_t>(i)]];
    p[0] = RedOf(colour);
    p[1] = GreenOf(colour);
    p[2] = BlueOf(colour);
  }
}

// What BuildPalette gives for a picture painted with colours[nearest[c]]
// for each pixel of census colour c, without scanning the bitmap again: the
// distinct colours (none black, none repeated) in the order its scan meets
// them, from the last pixel backwards. Colours that no pixel took are not in it.
PaletteTable PaletteInScanOrder(const ColourCensus& census, const std::vector<int>& nearest,
                                const std::vector<TColor>& colours) {
  PaletteTable palette{};
  std::array<bool, kMaxColours + 1> seen{};
  std::size_t used = 0;
  for (int i = kPixels - 1; i >= 0 && used < colours.size(); --i) {
    const auto c =
        static_cast<std::size_t>(nearest[census.pixelColour[static_cast<std::size_t>(i)]]);
    if (!seen[c]) {
      seen[c] = true;
      palette[++used] = colours[c];
    }
  }
  return palette;
}

// Classic's merge passes, then `kept` put back if they merged it away: into
// a free entry, or in place of the entry that took it. Pixels then take
// their nearest entry as ReducePalette paints them.
std::optional<PaletteTable> ReducePaletteKeeping(Bitmap& bitmap, TColor kept) {
  std::optional<PaletteTable> palette = BuildPalette(bitmap);
  if (!palette) return std::nullopt;
  if (kept == 0) kept = 1;
  const int used = UsedPaletteCount(*palette);
  if (std::find(palette->begin() + 1, palette->begin() + used, kept) == palette->begin() + used) {
    const std::size_t entry =
        used <= kMaxColours ? static_cast<std::size_t>(used) : NearestPaletteIndex(*palette, kept);
    (*palette)[entry] = kept;
  }
  PaintNearest(bitmap, *palette);
  return palette;
}

}  // namespace

std::optional<PaletteTable> ReduceColoursBest(Bitmap& bitmap, bool dither,
                                              std::optional<TColor> kept) {
  if (bitmap.Width() < kPictureWidth || bitmap.Height() < kPictureHeight) return std::nullopt;
  bitmap.Resize(kPictureWidth, kPictureHeight);
  ColourCensus census = TakeCensus(bitmap);
  if (census.colours.size() <= kMaxColours) {
    // Few enough already: every colour stays, black as red 1.
    std::vector<TColor> mapped = census.colours;
    std::replace(mapped.begin(), mapped.end(), TColor{0}, TColor{1});
    Paint(bitmap, census, mapped);
    return BuildPalette(bitmap);
  }
  const std::vector<std::uint16_t> largestSteps = LargestSteps(bitmap);
  WeighCensus(census, PaletteWeights(largestSteps, dither));
  const Metric& metric = dither ? kMixMetric : kPlainMetric;
  const std::vector<Point> points = PointsOf(census.colours);
  const Cells cells = GroupIntoCells(census, points);
  // A kept colour (Fit's margin) takes one place of its own and never moves.
  const TColor keptColour = kept ? (*kept == 0 ? TColor{1} : *kept) : 0;
  std::vector<Point> palette =
      SplitPalette(cells.points, cells.weights, kMaxColours - (kept ? 1 : 0), metric);
  const std::size_t moving = palette.size();
  if (kept) palette.push_back(PointOf(keptColour));
  Assignment assignment =
      Refine(cells.points, cells.weights, palette, moving, kRefineRounds, metric);
  // Cells of one colour each were the colours already.
  if (cells.points.size() != points.size()) {
    assignment = Refine(points, census.weights, palette, moving, kExactRounds, metric,
                        FromCells(assignment, cells, points, palette, metric));
  }
  std::vector<TColor> colours = ToColours(palette);
  // Each colour's guess: its colour in k-means, while rounding dropped no
  // repeat (indices then match); the cells' search otherwise.
  std::vector<int> guesses;
  if (colours.size() == palette.size()) {
    guesses = std::move(assignment.colour);
  } else {
    guesses = GuessesByCell(cells, colours, metric);
  }
  // One more step on whole colours: each colour moves to the rounded mean of
  // the pixels that took it, and the pixels choose again.
  std::vector<int> nearest = NearestOfColours(points, colours, guesses, metric);
  for (int round = 0;; ++round) {
    std::vector<Sums> clusters(colours.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      clusters[static_cast<std::size_t>(nearest[i])].Add(points[i], census.weights[i]);
    std::vector<Point> settled(colours.size());
    for (std::size_t c = 0; c < colours.size(); ++c) {
      settled[c] = clusters[c].weight > 0 && colours[c] != keptColour ? clusters[c].Mean()
                                                                      : PointOf(colours[c]);
    }
    // The kept colour stays among them: its entry did not move. Settling
    // moves colours little and drops only repeats, after which indices
    // shift: the guesses are then the cells' again.
    std::vector<TColor> before = ToColours(settled);
    std::swap(before, colours);
    const bool changed = colours != before;
    const bool sameCount = colours.size() == before.size();
    const bool last = !changed || round + 1 == kSettleRounds;
    if (changed) {
      nearest = sameCount ? NearestOfColours(points, colours, nearest, metric, &before)
                          : NearestOfColours(points, colours, GuessesByCell(cells, colours, metric),
                                             metric);
    }
    if (last) break;
  }
  if (dither) return Dither(bitmap, census, nearest, colours, largestSteps, metric);
  std::vector<TColor> mapped(census.colours.size());
  for (std::size_t i = 0; i < mapped.size(); ++i)
    mapped[i] = colours[static_cast<std::size_t>(nearest[i])];
  Paint(bitmap, census, mapped);
  return PaletteInScanOrder(census, nearest, colours);
}

std::optional<PaletteTable> ReduceColours(Bitmap& bitmap, ColourReduction reduction, bool dither,
                                          std::optional<TColor> kept) {
  if (reduction == ColourReduction::Best) return ReduceColoursBest(bitmap, dither, kept);
  if (!kept) return ReducePalette(bitmap);
  return ReducePaletteKeeping(bitmap, *kept);
}

}  // namespace tessellon
