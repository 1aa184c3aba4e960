// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/colour_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/nearest_search.h"

namespace tessellon {
namespace {

constexpr int kMaxColours = 63;
constexpr int kPixels = kPictureWidth * kPictureHeight;
// Rounds of k-means on cells of nearby colours; most pictures settle before
// the last.
constexpr int kRefineRounds = 6;
// Rounds of k-means on the picture's own colours, each taken alone, from
// where the cells left it: they place the palette finer than cells can.
constexpr int kExactRounds = 2;
// Rounds of the same on whole palette colours, each palette colour a whole
// sRGB colour; the rounds stop early once no colour moves.
constexpr int kSettleRounds = 1;

// Colours are compared in sRGB, each channel's squared difference weighted
// by how much the eye sees of it: green most, blue least. PSNR counts the
// three alike and CIEDE2000 weighs them roughly so; these weights lose next
// to nothing of the first and gain much of the second. Whole numbers, so that
// a distance between two 8-bit colours is an exact float (below 2^24)
// whatever the order of the additions.
constexpr float kRedWeight = 3, kGreenWeight = 4, kBlueWeight = 2;

struct Point {
  float red, green, blue;  // sRGB codes, 0..255, not rounded
};

Point PointOf(TColor colour) {
  return {static_cast<float>(RedOf(colour)), static_cast<float>(GreenOf(colour)),
          static_cast<float>(BlueOf(colour))};
}

float SquaredDistance(const Point& x, const Point& y) {
  const float dr = x.red - y.red, dg = x.green - y.green, db = x.blue - y.blue;
  return (dr * dr) * kRedWeight + (dg * dg) * kGreenWeight + (db * db) * kBlueWeight;
}

float Distance(const Point& x, const Point& y) { return std::sqrt(SquaredDistance(x, y)); }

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
  explicit PointSearch(const std::vector<Point>& colours) {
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
    const __m128 wr = _mm_set1_ps(kRedWeight), wg = _mm_set1_ps(kGreenWeight),
                 wb = _mm_set1_ps(kBlueWeight);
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
      const float d = (dr * dr) * kRedWeight + (dg * dg) * kGreenWeight + (db * db) * kBlueWeight;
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
  alignas(16) float red_[kLanes];
  alignas(16) float green_[kLanes];
  alignas(16) float blue_[kLanes];
};

// The picture's distinct colours, how much each counts, and which one each
// pixel has (pixels row by row from the top).
struct ColourCensus {
  std::vector<TColor> colours;
  std::vector<float> weights;  // pixels, each weighted by how visible its error is
  std::vector<std::uint16_t> pixelColour;
};

// steps[i] = |a[i] - b[i]| summed over the three planes (each `plane`
// bytes after the last), for i below `count`: 16 at a time where SSE2 is there.
void PlaneSteps(const std::uint8_t* a, const std::uint8_t* b, std::size_t plane, std::size_t count,
                std::uint16_t* steps) {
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

// The largest step (summed over the three channels) from each pixel to its
// four neighbours: 0 where they all match it, small on a smooth ramp, large
// on an edge.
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

// How much each pixel counts for the palette, by the largest step to its
// four neighbours. Without a dither, how much an error there shows: in a
// flat area a wrong colour is a visible patch, on an edge or in fine texture
// the eye sees far less of it, so a pixel counts between 1 (busy
// surroundings) and 3 (flat). With a dither the other way round: a smooth
// area is mixed from the colours around its own, so the colours are better
// spent where the picture changes fast, which no mix can follow; a pixel
// counts between 0.2 (flat) and 1.
std::vector<float> PaletteWeights(const std::vector<std::uint16_t>& largestSteps, bool dither) {
  constexpr float kStepScale = 24;
  // The weight of each possible step (0..765), worked out once.
  const auto table = [](float gain) {
    std::array<float, 766> weights{};
    for (std::size_t s = 0; s < weights.size(); ++s)
      weights[s] = 1.0f + gain * kStepScale / (kStepScale + static_cast<float>(s));
    return weights;
  };
  static const std::array<float, 766> kPlain = table(2.0f), kDithered = table(-0.8f);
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

// The palette is built over cells of nearby colours (sRGB cut to a few bits
// per channel) rather than over every colour, which keeps the work bounded
// for pictures of thousands of colours; a cell's point is the weighted mean
// of its pixels, so the palette's colours are still true averages. Cells are
// as fine as kMaxCells allows; the pixels' own colours are used again for
// the last step and for painting.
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

struct Cells {
  std::vector<Point> points;
  std::vector<float> weights;
  std::vector<std::uint16_t> cellOfColour;  // for each colour of the census
};

// Weighted sums of a set of points, enough for its mean.
struct Sums {
  double weight = 0;
  double sum[3] = {0, 0, 0};

  void Add(const Point& p, double w) {
    weight += w;
    sum[0] += w * p.red;
    sum[1] += w * p.green;
    sum[2] += w * p.blue;
  }
  void Remove(const Point& p, double w) {
    weight -= w;
    sum[0] -= w * p.red;
    sum[1] -= w * p.green;
    sum[2] -= w * p.blue;
  }
  Point Mean() const {
    return {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
            static_cast<float>(sum[2] / weight)};
  }
};

// The same with the weighted squares, enough for its squared error too.
struct Moments : Sums {
  double squares[3] = {0, 0, 0};

  void Add(const Point& p, double w) {
    Sums::Add(p, w);
    squares[0] += w * p.red * p.red;
    squares[1] += w * p.green * p.green;
    squares[2] += w * p.blue * p.blue;
  }
  void Add(const Moments& other) {
    weight += other.weight;
    for (int k = 0; k < 3; ++k) {
      sum[k] += other.sum[k];
      squares[k] += other.squares[k];
    }
  }
  void Remove(const Moments& other) {
    weight -= other.weight;
    for (int k = 0; k < 3; ++k) {
      sum[k] -= other.sum[k];
      squares[k] -= other.squares[k];
    }
  }
  static constexpr double kAxisWeight[3] = {kRedWeight, kGreenWeight, kBlueWeight};
  double AxisError(int k) const {
    return weight > 0 ? kAxisWeight[k] * (squares[k] - sum[k] * sum[k] / weight) : 0;
  }
  double Error() const { return AxisError(0) + AxisError(1) + AxisError(2); }
};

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

// The channels of a point by number: red, green, blue.
constexpr float Point::*kAxes[3] = {&Point::red, &Point::green, &Point::blue};

struct Box {
  std::size_t begin, end;  // a range of the point order
  Moments moments;
  // The best cut of the box, planned when it is made: across `axis` at step
  // `cut` of 64 even steps from `low`, leaving `cutLeft` below the cut and
  // taking `gain` off the error.
  double gain = 0;
  int axis = 0, cut = 0;
  float low = 0, stepScale = 0;
  Moments cutLeft;
};

constexpr int kCutSteps = 64;

int StepOf(float value, const Box& box) {
  return std::min(kCutSteps - 1, static_cast<int>((value - box.low) * box.stepScale));
}

// Plans the cut of `box` across its axis of largest error that leaves the
// least error in its two halves.
void PlanCut(Box& box, const std::vector<Point>& points, const std::vector<Moments>& own,
             const std::vector<std::uint32_t>& order) {
  box.gain = 0;
  if (box.end - box.begin < 2) return;
  int axis = 0;
  for (int k = 1; k < 3; ++k) {
    if (box.moments.AxisError(k) > box.moments.AxisError(axis)) axis = k;
  }
  const float Point::*const channel = kAxes[axis];
  float low = points[order[box.begin]].*channel, high = low;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const float v = points[order[i]].*channel;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (high <= low) return;  // all points alike: nothing to cut
  box.axis = axis;
  box.low = low;
  box.stepScale = kCutSteps / (high - low);
  std::array<Moments, kCutSteps> steps;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const std::uint32_t point = order[i];
    steps[static_cast<std::size_t>(StepOf(points[point].*channel, box))].Add(own[point]);
  }
  const double error = box.moments.Error();
  Moments left;
  for (int s = 1; s < kCutSteps; ++s) {
    const Moments& step = steps[static_cast<std::size_t>(s - 1)];
    // An empty step leaves the same halves as the cut before it.
    if (step.weight == 0) continue;
    left.Add(step);
    if (left.weight >= box.moments.weight) break;
    Moments right = box.moments;
    right.Remove(left);
    const double gain = error - (left.Error() + right.Error());
    if (gain > box.gain) {
      box.gain = gain;
      box.cut = s;
      box.cutLeft = left;
    }
  }
}

// The first palette: the point cloud is cut, box by box, always where a cut
// takes the most off the weighted squared error: of all boxes, each across
// its axis of largest error at one of 64 even steps.
std::vector<Point> SplitPalette(const std::vector<Point>& points, const std::vector<float>& weights,
                                int colours) {
  std::vector<std::uint32_t> order(points.size());
  // Each point's own weighted sums, worked out once: the cuts add them up
  // again and again.
  std::vector<Moments> own(points.size());
  Box whole{0, points.size(), {}, 0, 0, 0, 0, 0, {}};
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    own[i].Add(points[i], weights[i]);
    whole.moments.Add(own[i]);
  }
  PlanCut(whole, points, own, order);
  std::vector<Box> boxes{whole};
  while (static_cast<int>(boxes.size()) < colours) {
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      if (boxes[i].gain > boxes[chosen].gain) chosen = i;
    }
    Box& box = boxes[chosen];
    if (box.gain <= 0) break;
    const float Point::*const channel = kAxes[box.axis];
    const auto middle = std::partition(
        order.begin() + static_cast<std::ptrdiff_t>(box.begin),
        order.begin() + static_cast<std::ptrdiff_t>(box.end),
        [&](std::uint32_t point) { return StepOf(points[point].*channel, box) < box.cut; });
    Box upper{
        static_cast<std::size_t>(middle - order.begin()), box.end, box.moments, 0, 0, 0, 0, 0, {}};
    upper.moments.Remove(box.cutLeft);
    box.end = upper.begin;
    box.moments = box.cutLeft;
    PlanCut(box, points, own, order);
    PlanCut(upper, points, own, order);
    boxes.push_back(upper);
  }
  std::vector<Point> palette;
  for (const Box& box : boxes) palette.push_back(box.moments.Mean());
  return palette;
}

// Lloyd's k-means on the weighted points, from the split palette; colours
// from `fixed` on stay where they are. Searches are skipped with Hamerly's
// bounds: each point keeps an upper bound on the distance to its colour and
// a lower bound on the distance to any other; while the first is below the
// second (or below half the distance from its colour to the nearest other
// colour) its colour cannot have changed. Returns each point's colour in the
// last round (a guess for the moved palette when the rounds ran out) with
// its bounds, which hold for the palette as it is left. `start`, when given,
// is such an assignment to go on from.
struct Assignment {
  std::vector<int> colour;
  std::vector<float> upper, lower;
};

Assignment Refine(const std::vector<Point>& points, const std::vector<float>& weights,
                  std::vector<Point>& palette, std::size_t fixed, int rounds,
                  Assignment start = {}) {
  const std::size_t k = palette.size(), n = points.size();
  std::vector<Sums> clusters(k);
  if (start.colour.empty()) {
    start.colour.assign(n, -1);
    start.upper.assign(n, 0);
    start.lower.assign(n, 0);
  } else {
    for (std::size_t i = 0; i < n; ++i)
      clusters[static_cast<std::size_t>(start.colour[i])].Add(points[i], weights[i]);
  }
  std::vector<int>& assigned = start.colour;
  std::vector<float>& upper = start.upper;
  std::vector<float>& lower = start.lower;
  // The bounds are kept against what has moved since they were taken, so
  // that a move costs no pass over the points: a point's upper bound is
  // upper + drift[its colour], drift being how far that colour has moved in
  // all, and its lower bound lower - slack, slack being the sum of each
  // round's farthest move. The clusters' sums follow the points that change
  // colour (weights are floats, so a weight sum in double is exact and an
  // emptied cluster weighs exactly 0).
  std::vector<float> drift(k, 0.0f), half(k);
  float slack = 0;
  for (int round = 0; round < rounds; ++round) {
    const PointSearch search(palette);
    // Half the distance to the nearest other colour: the runner-up of a
    // search for the colour itself, which finds itself first.
    for (std::size_t c = 0; c < k; ++c) half[c] = std::sqrt(search.Find(palette[c]).second) / 2;
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      const int colour = assigned[i];
      if (colour >= 0) {
        const auto c = static_cast<std::size_t>(colour);
        const float bound = std::max(lower[i] - slack, half[c]);
        if (upper[i] + drift[c] <= bound) continue;
        const float away = Distance(points[i], palette[c]);
        upper[i] = away - drift[c];
        if (away <= bound) continue;
      }
      const Nearest nearest = search.Find(points[i]);
      const auto found = static_cast<std::size_t>(nearest.index);
      upper[i] = std::sqrt(nearest.first) - drift[found];
      lower[i] = std::sqrt(nearest.second) + slack;
      if (nearest.index == colour) continue;
      if (colour >= 0) clusters[static_cast<std::size_t>(colour)].Remove(points[i], weights[i]);
      clusters[found].Add(points[i], weights[i]);
      assigned[i] = nearest.index;
      changed = true;
    }
    if (!changed && round > 0) break;
    float farthest = 0;
    for (std::size_t c = 0; c < std::min(k, fixed); ++c) {
      if (clusters[c].weight == 0) continue;  // an emptied colour stays where it was
      const Point mean = clusters[c].Mean();
      const float moved = Distance(mean, palette[c]);
      drift[c] += moved;
      farthest = std::max(farthest, moved);
      palette[c] = mean;
    }
    slack += farthest;
  }
  // The bounds as they are, for whoever goes on from here.
  for (std::size_t i = 0; i < n; ++i) {
    upper[i] += drift[static_cast<std::size_t>(assigned[i])];
    lower[i] -= slack;
  }
  return start;
}

// The cells' assignment handed to the colours in them: the same colour, the
// exact distance to it, and the cell's lower bound less the colour's
// distance from its cell's point (the triangle inequality keeps it a bound).
Assignment FromCells(const Assignment& cellAssignment, const Cells& cells,
                     const std::vector<Point>& points, const std::vector<Point>& palette) {
  Assignment colours;
  colours.colour.resize(points.size());
  colours.upper.resize(points.size());
  colours.lower.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t cell = cells.cellOfColour[i];
    const int colour = cellAssignment.colour[cell];
    colours.colour[i] = colour;
    colours.upper[i] = Distance(points[i], palette[static_cast<std::size_t>(colour)]);
    colours.lower[i] =
        std::max(0.0f, cellAssignment.lower[cell] - Distance(points[i], cells.points[cell]));
  }
  return colours;
}

std::uint8_t RoundChannel(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// A palette colour as a whole sRGB colour that a picture block can hold:
// black is stored as red 1.
TColor ToColour(const Point& p) {
  const TColor colour = MakeColor(RoundChannel(p.red), RoundChannel(p.green), RoundChannel(p.blue));
  return colour == 0 ? 1 : colour;
}

// The palette as whole colours, without repeats.
std::vector<TColor> ToColours(const std::vector<Point>& palette) {
  std::vector<TColor> colours;
  for (const Point& p : palette) {
    const TColor colour = ToColour(p);
    if (std::find(colours.begin(), colours.end(), colour) == colours.end())
      colours.push_back(colour);
  }
  return colours;
}

std::vector<Point> PointsOf(const std::vector<TColor>& colours) {
  std::vector<Point> points(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) points[i] = PointOf(colours[i]);
  return points;
}

// The nearest whole palette colour of each colour of the picture, starting
// from a guess for each. Both sides are whole numbers, so every distance is
// exact and the answer is the same on every machine. With d the distance
// from a colour to its guess g, a palette colour more than 2d from g is more
// than d from the colour (triangle inequality): strictly farther than g. So
// each guess gets one list of the palette colours within 2r of it, r the
// largest d among the colours that guessed it (g itself included), and each
// colour measures only its guess's list, four at a time; the lowest index
// wins a tie. A guess outside the palette lists every colour.
// `before`, when given, is a palette of the same length among which each
// guess is exactly the nearest (by the same rule): then only the colours that
// moved since can take a colour from a guess that did not move, and such a
// guess lists only itself and them.
std::vector<int> NearestOfColours(const std::vector<Point>& points,
                                  const std::vector<TColor>& colours,
                                  const std::vector<int>& guesses,
                                  const std::vector<TColor>* before = nullptr) {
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
      reach[g] = std::max(reach[g], SquaredDistance(points[i], palette[g]));
    }
  }
  // Lanes of every list one after the other, each list padded to four with
  // lanes outside the colour cube, farther from every colour in it than any
  // two colours of the cube are from each other (and less than 2^22 away).
  // Work space left uninitialised: every lane read is written first.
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
      between[g * k + j] = between[j * k + g] = SquaredDistance(palette[g], palette[j]);
  }
  // A guess that moved may lose colours to any other; one that did not, only
  // to those that moved. (The search takes the least key, so a list's order
  // does not matter.)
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
    // Distances are whole numbers below 2^22 and indices below 64, so
    // distance * 64 + index orders by distance and then by index; with bit 30
    // set it is the bit pattern of a positive normal float, which orders as
    // the number does: one minimum finds both.
#if defined(__SSE2__)
    const __m128 r = _mm_set1_ps(p.red), g = _mm_set1_ps(p.green), b = _mm_set1_ps(p.blue);
    const __m128 wr = _mm_set1_ps(kRedWeight), wg = _mm_set1_ps(kGreenWeight),
                 wb = _mm_set1_ps(kBlueWeight);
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
      const auto d = static_cast<std::int32_t>(SquaredDistance(p, {red[v], green[v], blue[v]}));
      best = std::min(best, (d << 6) | tags[v]);
    }
    nearest[i] = best & 63;
#endif
  }
  return nearest;
}

// A guess for each colour of the picture: the palette colour nearest to its cell.
std::vector<int> GuessesByCell(const Cells& cells, const std::vector<TColor>& colours) {
  const PointSearch search(PointsOf(colours));
  std::vector<int> cellGuess(cells.points.size());
  for (std::size_t cell = 0; cell < cells.points.size(); ++cell)
    cellGuess[cell] = search.Find(cells.points[cell]).index;
  std::vector<int> guesses(cells.cellOfColour.size());
  for (std::size_t i = 0; i < guesses.size(); ++i) guesses[i] = cellGuess[cells.cellOfColour[i]];
  return guesses;
}

// Pixels whose 3 x 3 surroundings (as far as the picture goes) are all of
// their own colour: flat areas, where a dither could only add noise.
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

// std::clamp for values that are never NaN, as a minimum and a maximum
// without a branch (the dither's values are often random, and a branch on
// them is guessed wrong). The two paths may differ only in the sign of a zero.
float Within(float value, float low, float high) {
#if defined(__SSE2__)
  return _mm_cvtss_f32(
      _mm_min_ss(_mm_max_ss(_mm_set_ss(value), _mm_set_ss(low)), _mm_set_ss(high)));
#else
  return std::min(std::max(value, low), high);
#endif
}

// The choice of the kDitherChoices colours (channel by channel, the
// pixel's nearest first) that a pixel of colour `own` wanting `want` takes:
// the least cost, the first on a tie. Both paths compute every lane's
// distances in the same order, so they agree to the bit.
std::size_t PickChoice(const float* red, const float* green, const float* blue, const Point& own,
                       const Point& want) {
  static_assert(kDitherChoices % 4 == 0);
  constexpr int kQuads = kDitherChoices / 4;
  constexpr float kBarred = 3.0e38f;
#if defined(__SSE2__)
  const auto distance = [](__m128 r, __m128 g, __m128 b, const Point& p) {
    const __m128 dr = _mm_sub_ps(r, _mm_set1_ps(p.red));
    const __m128 dg = _mm_sub_ps(g, _mm_set1_ps(p.green));
    const __m128 db = _mm_sub_ps(b, _mm_set1_ps(p.blue));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(dr, dr), _mm_set1_ps(kRedWeight)),
                                 _mm_mul_ps(_mm_mul_ps(dg, dg), _mm_set1_ps(kGreenWeight))),
                      _mm_mul_ps(_mm_mul_ps(db, db), _mm_set1_ps(kBlueWeight)));
  };
  __m128 cost[kQuads];
  const float nearest = SquaredDistance(own, {red[0], green[0], blue[0]});
  const __m128 nearestAway = _mm_set1_ps(nearest);
  const __m128 reach = _mm_set1_ps(kMaxDitherReach * nearest);
  for (int half = 0; half < kQuads; ++half) {
    const __m128 r = _mm_loadu_ps(red + 4 * half), g = _mm_loadu_ps(green + 4 * half),
                 b = _mm_loadu_ps(blue + 4 * half);
    const __m128 away = distance(r, g, b, own);
    const __m128 c = _mm_add_ps(distance(r, g, b, want),
                                _mm_mul_ps(_mm_set1_ps(kStayNear), _mm_sub_ps(away, nearestAway)));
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
  std::array<float, kDitherChoices> cost;
  const float nearest = SquaredDistance(own, {red[0], green[0], blue[0]});
  const float reach = kMaxDitherReach * nearest;
  for (std::size_t j = 0; j < kDitherChoices; ++j) {
    const Point choice{red[j], green[j], blue[j]};
    const float away = SquaredDistance(own, choice);
    cost[j] =
        away <= reach ? SquaredDistance(want, choice) + kStayNear * (away - nearest) : kBarred;
  }
  return static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
#endif
}

// Each pixel's choice by serpentine Floyd-Steinberg diffusion in sRGB (the
// values a blurred look compares), starting from `nearest`, each census
// colour's nearest palette colour.
void DiffuseOnce(const ColourCensus& census, const std::vector<int>& nearest,
                 const std::vector<Point>& points, const std::vector<std::uint8_t>& flat,
                 const std::vector<std::uint16_t>& largestSteps,
                 std::vector<std::uint8_t>& chosenOf) {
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
          j == c ? -1.0f : SquaredDistance(points[c], points[j]), static_cast<std::uint8_t>(j)};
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
      const std::size_t pick = PickChoice(&red[first], &green[first], &blue[first], own, want);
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

// Error diffusion where the error shows, on a palette built for mixing:
// flat areas (3 x 3 of one colour) keep their nearest colour and pass
// nothing on, the error fades on edges and runs on through smooth ramps, and
// each choice stays among the colours near the pixel's own. Returns what
// BuildPalette finds in the painted picture.
PaletteTable Dither(Bitmap& bitmap, const ColourCensus& census, const std::vector<int>& nearest,
                    const std::vector<TColor>& colours,
                    const std::vector<std::uint16_t>& largestSteps) {
  const std::size_t count = colours.size();
  std::vector<std::uint8_t> chosenOf(kPixels);
  DiffuseOnce(census, nearest, PointsOf(colours), FlatPixels(census), largestSteps, chosenOf);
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
  const std::vector<float> visibility = PaletteWeights(largestSteps, dither);
  // Each colour's weight, its pixels' added in pixel order; a run of one
  // colour adds up in a register instead of through memory.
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
  const std::vector<Point> points = PointsOf(census.colours);
  const Cells cells = GroupIntoCells(census, points);
  // A kept colour (Fit's margin) takes one place of its own and never moves.
  const TColor keptColour = kept ? (*kept == 0 ? TColor{1} : *kept) : 0;
  std::vector<Point> palette =
      SplitPalette(cells.points, cells.weights, kMaxColours - (kept ? 1 : 0));
  const std::size_t moving = palette.size();
  if (kept) palette.push_back(PointOf(keptColour));
  Assignment assignment = Refine(cells.points, cells.weights, palette, moving, kRefineRounds);
  // Cells of one colour each were the colours already.
  if (cells.points.size() != points.size()) {
    assignment = Refine(points, census.weights, palette, moving, kExactRounds,
                        FromCells(assignment, cells, points, palette));
  }
  std::vector<TColor> colours = ToColours(palette);
  // Each colour's guess: its colour in k-means, while rounding dropped no
  // repeat (indices then match); the cells' search otherwise.
  std::vector<int> guesses;
  if (colours.size() == palette.size()) {
    guesses = std::move(assignment.colour);
  } else {
    guesses = GuessesByCell(cells, colours);
  }
  // One more step on whole colours: each colour moves to the rounded mean of
  // the pixels that took it, and the pixels choose again.
  std::vector<int> nearest = NearestOfColours(points, colours, guesses);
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
      nearest = sameCount ? NearestOfColours(points, colours, nearest, &before)
                          : NearestOfColours(points, colours, GuessesByCell(cells, colours));
    }
    if (last) break;
  }
  if (dither) return Dither(bitmap, census, nearest, colours, largestSteps);
  std::vector<TColor> mapped(census.colours.size());
  for (std::size_t i = 0; i < mapped.size(); ++i)
    mapped[i] = colours[static_cast<std::size_t>(nearest[i])];
  Paint(bitmap, census, mapped);
  return PaletteInScanOrder(census, nearest, colours);
}

std::uint32_t BestColourDistance(TColor one, TColor two) {
  return static_cast<std::uint32_t>(SquaredDistance(PointOf(one), PointOf(two)));
}

std::optional<PaletteTable> ReduceColours(Bitmap& bitmap, ColourReduction reduction, bool dither,
                                          std::optional<TColor> kept) {
  if (reduction == ColourReduction::Best) return ReduceColoursBest(bitmap, dither, kept);
  if (!kept) return ReducePalette(bitmap);
  return ReducePaletteKeeping(bitmap, *kept);
}

}  // namespace tessellon
