// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/colour_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/linear_light.h"

namespace tessellon {
namespace {

constexpr int kMaxColours = 63;
constexpr int kPixels = kPictureWidth * kPictureHeight;
// Refinement rounds of k-means; the palette moves very little after these.
constexpr int kRefineRounds = 6;

using detail::Oklab;

Oklab OklabOf(TColor colour) {
  const std::array<float, 256>& linear = detail::SrgbToLinearTable();
  return detail::LinearToOklab(linear[RedOf(colour)], linear[GreenOf(colour)],
                               linear[BlueOf(colour)]);
}

struct Nearest {
  int index;     // the nearest colour; the lowest index wins a tie
  float first;   // its squared distance
  float second;  // the squared distance of the next nearest
};

// The nearest of up to 63 Oklab colours by squared distance, and how far
// the runner-up is. The answer never depends on evaluation order.
class OklabSearch {
 public:
  explicit OklabSearch(const std::vector<Oklab>& colours) {
    for (int i = 0; i < kLanes; ++i) {
      // Unused lanes sit far outside the Oklab range: never the nearest.
      const Oklab c = i < static_cast<int>(colours.size()) ? colours[static_cast<std::size_t>(i)]
                                                           : Oklab{1e6f, 1e6f, 1e6f};
      l_[i] = c.l;
      a_[i] = c.a;
      b_[i] = c.b;
    }
  }

  Nearest Find(const Oklab& colour) const {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return FindWide(colour);
#endif
#if defined(__SSE2__)
    const __m128 l = _mm_set1_ps(colour.l), a = _mm_set1_ps(colour.a), b = _mm_set1_ps(colour.b);
    __m128 best = _mm_set1_ps(3.0e38f), second = best;
    __m128i bestIndex = _mm_setzero_si128();
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32(4);
    for (int v = 0; v < kLanes; v += 4, index = _mm_add_epi32(index, four)) {
      const __m128 dl = _mm_sub_ps(_mm_load_ps(&l_[v]), l);
      const __m128 da = _mm_sub_ps(_mm_load_ps(&a_[v]), a);
      const __m128 db = _mm_sub_ps(_mm_load_ps(&b_[v]), b);
      const __m128 d =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(dl, dl), _mm_mul_ps(da, da)), _mm_mul_ps(db, db));
      const __m128i closer = _mm_castps_si128(_mm_cmplt_ps(d, best));
      bestIndex = _mm_or_si128(_mm_and_si128(closer, index), _mm_andnot_si128(closer, bestIndex));
      second = _mm_min_ps(second, _mm_max_ps(d, best));
      best = _mm_min_ps(d, best);
    }
    alignas(16) float bests[4], seconds[4];
    alignas(16) std::int32_t indices[4];
    _mm_store_ps(bests, best);
    _mm_store_ps(seconds, second);
    _mm_store_si128(reinterpret_cast<__m128i*>(indices), bestIndex);
    return Gather(bests, seconds, indices, 4);
#else
    Nearest nearest{0, 3.0e38f, 3.0e38f};
    for (int i = 0; i < kLanes; ++i) {
      const float dl = l_[i] - colour.l, da = a_[i] - colour.a, db = b_[i] - colour.b;
      const float d = dl * dl + da * da + db * db;
      if (d < nearest.first) {
        nearest.second = nearest.first;
        nearest = {i, d, nearest.second};
      } else {
        nearest.second = std::min(nearest.second, d);
      }
    }
    return nearest;
#endif
  }

 private:
  // Four lanes or eight give the same answer: the nearest with the lowest
  // index, and the second smallest distance of all.
  static Nearest Gather(const float* bests, const float* seconds, const std::int32_t* indices,
                        int lanes) {
    int found = 0;
    for (int k = 1; k < lanes; ++k) {
      if (bests[k] < bests[found] || (bests[k] == bests[found] && indices[k] < indices[found]))
        found = k;
    }
    Nearest nearest{indices[found], bests[found], seconds[found]};
    for (int k = 0; k < lanes; ++k) {
      if (k != found) nearest.second = std::min(nearest.second, bests[k]);
    }
    return nearest;
  }

#if defined(__x86_64__)
  // Find eight lanes at a time where the processor has AVX2; the searches of
  // k-means and of the final painting were most of Best's time.
  __attribute__((target("avx2"))) Nearest FindWide(const Oklab& colour) const {
    const __m256 l = _mm256_set1_ps(colour.l), a = _mm256_set1_ps(colour.a),
                 b = _mm256_set1_ps(colour.b);
    __m256 best = _mm256_set1_ps(3.0e38f), second = best;
    __m256i bestIndex = _mm256_setzero_si256();
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    for (int v = 0; v < kLanes; v += 8, index = _mm256_add_epi32(index, eight)) {
      const __m256 dl = _mm256_sub_ps(_mm256_load_ps(&l_[v]), l);
      const __m256 da = _mm256_sub_ps(_mm256_load_ps(&a_[v]), a);
      const __m256 db = _mm256_sub_ps(_mm256_load_ps(&b_[v]), b);
      const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dl, dl), _mm256_mul_ps(da, da)),
                                     _mm256_mul_ps(db, db));
      const __m256i closer = _mm256_castps_si256(_mm256_cmp_ps(d, best, _CMP_LT_OQ));
      bestIndex = _mm256_blendv_epi8(bestIndex, index, closer);
      second = _mm256_min_ps(second, _mm256_max_ps(d, best));
      best = _mm256_min_ps(d, best);
    }
    alignas(32) float bests[8], seconds[8];
    alignas(32) std::int32_t indices[8];
    _mm256_store_ps(bests, best);
    _mm256_store_ps(seconds, second);
    _mm256_store_si256(reinterpret_cast<__m256i*>(indices), bestIndex);
    return Gather(bests, seconds, indices, 8);
  }
#endif

  static constexpr int kLanes = 64;
  alignas(32) float l_[kLanes];
  alignas(32) float a_[kLanes];
  alignas(32) float b_[kLanes];
};

// The picture's distinct colours, how often each occurs, and which one each
// pixel has (pixels row by row from the top).
struct ColourCensus {
  std::vector<TColor> colours;
  std::vector<std::uint32_t> counts;
  std::vector<std::uint16_t> pixelColour;
};

ColourCensus TakeCensus(const Bitmap& bitmap) {
  constexpr std::size_t kSlots = 1u << 15;  // at most 13,440 colours: under half full
  constexpr TColor kEmpty = 0xFFFFFFFFu;
  std::vector<TColor> slotColour(kSlots, kEmpty);
  std::vector<std::uint16_t> slotIndex(kSlots);
  ColourCensus census;
  census.pixelColour.resize(kPixels);
  const std::uint8_t* p = bitmap.Data();
  for (int i = 0; i < kPixels; ++i, p += 3) {
    const TColor colour = MakeColor(p[0], p[1], p[2]);
    std::size_t slot = (colour * 2654435761u) >> 17;
    while (slotColour[slot] != kEmpty && slotColour[slot] != colour)
      slot = (slot + 1) & (kSlots - 1);
    if (slotColour[slot] == kEmpty) {
      slotColour[slot] = colour;
      slotIndex[slot] = static_cast<std::uint16_t>(census.colours.size());
      census.colours.push_back(colour);
      census.counts.push_back(0);
    }
    ++census.counts[slotIndex[slot]];
    census.pixelColour[static_cast<std::size_t>(i)] = slotIndex[slot];
  }
  return census;
}

// The palette is built over cells of nearby colours (sRGB cut to a few
// bits per channel) rather than over every colour, which keeps the work
// bounded for noisy pictures whatever their number of colours; a cell's
// point is the mean of its pixels, so the palette's colours are still true
// averages. Cells are as fine as kMaxCells allows.
constexpr int kFinestCellBits = 6;
constexpr int kCoarsestCellBits = 3;
constexpr std::size_t kMaxCells = 3000;

// The finest cell size that gives at most kMaxCells cells. A count stops as
// soon as it passes kMaxCells, so a noisy picture's finer sizes are given
// up after a few thousand colours rather than after all of them.
int CellBits(const ColourCensus& census) {
  std::vector<std::uint64_t> seen;
  for (int bits = kFinestCellBits; bits > kCoarsestCellBits; --bits) {
    const int shift = 8 - bits;
    seen.assign((std::size_t{1} << (3 * bits)) / 64 + 1, 0);
    std::size_t cells = 0;
    for (const TColor c : census.colours) {
      const std::size_t key = (static_cast<std::size_t>(RedOf(c) >> shift) << (2 * bits)) |
                              (static_cast<std::size_t>(GreenOf(c) >> shift) << bits) |
                              (BlueOf(c) >> shift);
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
  std::vector<Oklab> points;
  std::vector<std::uint32_t> counts;
  std::vector<std::uint16_t> cellOfColour;  // for each colour of the census
};

Cells GroupIntoCells(const ColourCensus& census, const std::vector<Oklab>& labs, int cellBits) {
  const int shift = 8 - cellBits;
  constexpr std::size_t kSlots = 1u << 15;  // at most 13,440 cells: under half full
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<std::uint32_t> slotKey(kSlots, kEmpty);
  std::vector<std::uint16_t> slotCell(kSlots);
  std::vector<double> sums;
  Cells cells;
  cells.cellOfColour.resize(census.colours.size());
  for (std::size_t i = 0; i < census.colours.size(); ++i) {
    const TColor c = census.colours[i];
    const std::uint32_t key = (static_cast<std::uint32_t>(RedOf(c) >> shift) << (2 * cellBits)) |
                              (static_cast<std::uint32_t>(GreenOf(c) >> shift) << cellBits) |
                              static_cast<std::uint32_t>(BlueOf(c) >> shift);
    std::size_t slot = (key * 2654435761u) >> 17;
    while (slotKey[slot] != kEmpty && slotKey[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (slotKey[slot] == kEmpty) {
      slotKey[slot] = key;
      slotCell[slot] = static_cast<std::uint16_t>(cells.counts.size());
      cells.counts.push_back(0);
      sums.insert(sums.end(), 3, 0.0);
    }
    const std::size_t cell = slotCell[slot];
    cells.cellOfColour[i] = slotCell[slot];
    const double weight = census.counts[i];
    cells.counts[cell] += census.counts[i];
    sums[3 * cell] += weight * labs[i].l;
    sums[3 * cell + 1] += weight * labs[i].a;
    sums[3 * cell + 2] += weight * labs[i].b;
  }
  cells.points.resize(cells.counts.size());
  for (std::size_t cell = 0; cell < cells.counts.size(); ++cell) {
    const double weight = cells.counts[cell];
    cells.points[cell] = {static_cast<float>(sums[3 * cell] / weight),
                          static_cast<float>(sums[3 * cell + 1] / weight),
                          static_cast<float>(sums[3 * cell + 2] / weight)};
  }
  return cells;
}

// Weighted sums of a set of points, enough for its mean and its squared error.
struct Moments {
  double weight = 0;
  double sum[3] = {0, 0, 0};
  double squares[3] = {0, 0, 0};

  void Add(const Oklab& p, double w) {
    const double v[3] = {p.l, p.a, p.b};
    weight += w;
    for (int k = 0; k < 3; ++k) {
      sum[k] += w * v[k];
      squares[k] += w * v[k] * v[k];
    }
  }
  void Add(const Moments& other) {
    weight += other.weight;
    for (int k = 0; k < 3; ++k) {
      sum[k] += other.sum[k];
      squares[k] += other.squares[k];
    }
  }
  double AxisError(int k) const { return weight > 0 ? squares[k] - sum[k] * sum[k] / weight : 0; }
  // The three axes' errors together, with one division: the cut search asks
  // for it 63 times a cut.
  double Error() const {
    if (weight <= 0) return 0;
    return squares[0] + squares[1] + squares[2] -
           (sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]) / weight;
  }
  Oklab Mean() const {
    return {static_cast<float>(sum[0] / weight), static_cast<float>(sum[1] / weight),
            static_cast<float>(sum[2] / weight)};
  }
};

float Axis(const Oklab& p, int k) { return k == 0 ? p.l : k == 1 ? p.a : p.b; }

struct Box {
  std::size_t begin, end;  // a range of the point order
  Moments moments;
  double error = 0;  // moments.Error(), kept
};

// The first palette: the point cloud is cut, box by box, always the box with
// the largest squared error, across its widest axis at the place (one of 64
// even steps) that leaves the least error in the two halves.
std::vector<Oklab> SplitPalette(const std::vector<Oklab>& points,
                                const std::vector<std::uint32_t>& counts) {
  constexpr int kSteps = 64;
  std::vector<std::uint32_t> order(points.size());
  Box whole{0, points.size(), {}};
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    whole.moments.Add(points[i], counts[i]);
  }
  whole.error = whole.moments.Error();
  std::vector<Box> boxes{whole};
  std::array<Moments, kSteps> steps;
  while (boxes.size() < kMaxColours) {
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      if (boxes[i].error > boxes[chosen].error) chosen = i;
    }
    Box& box = boxes[chosen];
    if (box.end - box.begin < 2 || box.error <= 0) break;
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
      if (box.moments.AxisError(k) > box.moments.AxisError(axis)) axis = k;
    }
    float low = Axis(points[order[box.begin]], axis), high = low;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      const float v = Axis(points[order[i]], axis);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (high <= low) break;  // cannot happen: the widest axis of a box with error has a spread
    const float stepScale = kSteps / (high - low);
    const auto stepOf = [&](std::uint32_t point) {
      return std::min(kSteps - 1, static_cast<int>((Axis(points[point], axis) - low) * stepScale));
    };
    steps.fill(Moments{});
    for (std::size_t i = box.begin; i < box.end; ++i)
      steps[static_cast<std::size_t>(stepOf(order[i]))].Add(points[order[i]], counts[order[i]]);
    Moments left;
    int cut = 1;
    double leastError = -1;
    Moments cutLeft;
    for (int s = 1; s < kSteps; ++s) {
      const Moments& step = steps[static_cast<std::size_t>(s - 1)];
      // An empty step leaves the same halves as the cut before it, which
      // cannot be bettered; small boxes have mostly empty steps.
      if (step.weight == 0) continue;
      left.Add(step);
      if (left.weight == box.moments.weight) continue;
      Moments right = box.moments;
      for (int k = 0; k < 3; ++k) {
        right.sum[k] -= left.sum[k];
        right.squares[k] -= left.squares[k];
      }
      right.weight -= left.weight;
      const double error = left.Error() + right.Error();
      if (leastError < 0 || error < leastError) {
        leastError = error;
        cut = s;
        cutLeft = left;
      }
    }
    const auto middle = std::partition(order.begin() + static_cast<std::ptrdiff_t>(box.begin),
                                       order.begin() + static_cast<std::ptrdiff_t>(box.end),
                                       [&](std::uint32_t point) { return stepOf(point) < cut; });
    Box upper{static_cast<std::size_t>(middle - order.begin()), box.end, box.moments};
    for (int k = 0; k < 3; ++k) {
      upper.moments.sum[k] -= cutLeft.sum[k];
      upper.moments.squares[k] -= cutLeft.squares[k];
    }
    upper.moments.weight -= cutLeft.weight;
    upper.error = upper.moments.Error();
    box.end = upper.begin;
    box.moments = cutLeft;
    box.error = cutLeft.Error();
    boxes.push_back(upper);
  }
  std::vector<Oklab> palette;
  for (const Box& box : boxes) palette.push_back(box.moments.Mean());
  return palette;
}

float SquaredDistance(const Oklab& x, const Oklab& y) {
  return (x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b);
}

float Distance(const Oklab& x, const Oklab& y) { return std::sqrt(SquaredDistance(x, y)); }

// Lloyd's k-means on the weighted points, from the split palette. Searches
// are skipped with Hamerly's bounds: each point keeps an upper bound on the
// distance to its colour and a lower bound on the distance to any other;
// while the first is below the second (or below half the distance from its
// colour to the nearest other colour) its colour cannot have changed.
void Refine(const std::vector<Oklab>& points, const std::vector<std::uint32_t>& counts,
            std::vector<Oklab>& palette) {
  const std::size_t k = palette.size();
  std::vector<int> assigned(points.size(), -1);
  std::vector<float> upper(points.size()), lower(points.size());
  std::vector<float> half(k), moved(k);
  std::vector<Moments> clusters(k);
  for (int round = 0; round < kRefineRounds; ++round) {
    const OklabSearch search(palette);
    for (std::size_t c = 0; c < k; ++c) {
      float nearest = 3.0e38f;
      for (std::size_t j = 0; j < k; ++j) {
        if (j != c) nearest = std::min(nearest, Distance(palette[c], palette[j]));
      }
      half[c] = nearest / 2;
    }
    std::fill(clusters.begin(), clusters.end(), Moments{});
    bool changed = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
      int colour = assigned[i];
      if (colour >= 0) {
        const float bound = std::max(lower[i], half[static_cast<std::size_t>(colour)]);
        if (upper[i] > bound) {
          upper[i] = Distance(points[i], palette[static_cast<std::size_t>(colour)]);
          if (upper[i] > bound) colour = -1;
        }
      }
      if (colour < 0) {
        const Nearest nearest = search.Find(points[i]);
        colour = nearest.index;
        changed |= colour != assigned[i];
        assigned[i] = colour;
        upper[i] = std::sqrt(nearest.first);
        lower[i] = std::sqrt(nearest.second);
      }
      clusters[static_cast<std::size_t>(colour)].Add(points[i], counts[i]);
    }
    if (!changed) break;
    float farthest = 0;
    for (std::size_t c = 0; c < k; ++c) {
      moved[c] = 0;
      if (clusters[c].weight == 0) continue;  // an emptied colour stays where it was
      const Oklab mean = clusters[c].Mean();
      moved[c] = Distance(mean, palette[c]);
      farthest = std::max(farthest, moved[c]);
      palette[c] = mean;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      upper[i] += moved[static_cast<std::size_t>(assigned[i])];
      lower[i] -= farthest;
    }
  }
}

// The nearest palette colour of each colour of the picture. Only a few
// palette colours can be nearest to anything in a cell: those within
// first + 2 R of the cell's point, where first is the distance to its own
// nearest and R the distance of the cell's farthest colour (triangle
// inequality). Each colour then searches that short list.
constexpr int kLongestCandidateList = 8;

// Up to kLongestCandidateList palette colours in index order, searched all
// at once; unused places lie far outside the Oklab range.
struct CandidateList {
  int count = 0;
  alignas(16) float l[kLongestCandidateList], a[kLongestCandidateList], b[kLongestCandidateList];
  std::uint8_t index[kLongestCandidateList];

  CandidateList() {
    std::fill(std::begin(l), std::end(l), 1e6f);
    std::fill(std::begin(a), std::end(a), 1e6f);
    std::fill(std::begin(b), std::end(b), 1e6f);
  }

  void Add(int c, const Oklab& colour) {
    l[count] = colour.l;
    a[count] = colour.a;
    b[count] = colour.b;
    index[count++] = static_cast<std::uint8_t>(c);
  }

  // The nearest by squared distance; the lowest index wins a tie.
  int Nearest(const Oklab& colour) const {
    if (count == 1) return index[0];
#if defined(__SSE2__)
    const __m128 cl = _mm_set1_ps(colour.l), ca = _mm_set1_ps(colour.a), cb = _mm_set1_ps(colour.b);
    const auto distances = [&](int at) {
      const __m128 dl = _mm_sub_ps(_mm_load_ps(&l[at]), cl);
      const __m128 da = _mm_sub_ps(_mm_load_ps(&a[at]), ca);
      const __m128 db = _mm_sub_ps(_mm_load_ps(&b[at]), cb);
      return _mm_add_ps(_mm_add_ps(_mm_mul_ps(dl, dl), _mm_mul_ps(da, da)), _mm_mul_ps(db, db));
    };
    const __m128 low = distances(0), high = distances(4);
    __m128 least = _mm_min_ps(low, high);
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
    const int at =
        _mm_movemask_ps(_mm_cmpeq_ps(low, least)) | _mm_movemask_ps(_mm_cmpeq_ps(high, least)) << 4;
    return index[__builtin_ctz(static_cast<unsigned>(at))];
#else
    int best = 0;
    float bestDistance = 3.0e38f;
    for (int k = 0; k < count; ++k) {
      const float d = SquaredDistance(colour, Oklab{l[k], a[k], b[k]});
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    return index[best];
#endif
  }
};

std::vector<int> NearestOfColours(const std::vector<Oklab>& labs, const Cells& cells,
                                  const std::vector<Oklab>& palette) {
  const std::size_t cellCount = cells.points.size();
  std::vector<float> reach(cellCount, 0.0f);
  for (std::size_t i = 0; i < labs.size(); ++i) {
    const std::size_t cell = cells.cellOfColour[i];
    reach[cell] = std::max(reach[cell], Distance(labs[i], cells.points[cell]));
  }
  const OklabSearch search(palette);
  // A cell's list; an empty one (too many candidates) asks for the full search.
  std::vector<CandidateList> lists(cellCount);
  for (std::size_t cell = 0; cell < cellCount; ++cell) {
    CandidateList& list = lists[cell];
    const Oklab& point = cells.points[cell];
    const Nearest own = search.Find(point);
    // A little slack so that float rounding cannot drop the true nearest.
    const float limit = std::sqrt(own.first) + 2 * reach[cell] + 1e-5f;
    if (limit * limit < own.second) {
      list.Add(own.index, palette[static_cast<std::size_t>(own.index)]);  // one nearest for all
      continue;
    }
    for (std::size_t c = 0; c < palette.size(); ++c) {
      if (SquaredDistance(point, palette[c]) > limit * limit) continue;
      // A long list is slower than the full search.
      if (list.count == kLongestCandidateList) {
        list.count = 0;
        break;
      }
      list.Add(static_cast<int>(c), palette[c]);
    }
  }
  std::vector<int> nearest(labs.size());
  for (std::size_t i = 0; i < labs.size(); ++i) {
    const CandidateList& list = lists[cells.cellOfColour[i]];
    nearest[i] = list.count == 0 ? search.Find(labs[i]).index : list.Nearest(labs[i]);
  }
  return nearest;
}

// The palette as whole sRGB colours: never black (stored as red 1), no repeats.
std::vector<TColor> ToColours(const std::vector<Oklab>& palette) {
  std::vector<TColor> colours;
  for (const Oklab& lab : palette) {
    float red, green, blue;
    detail::OklabToLinear(lab, red, green, blue);
    TColor colour = MakeColor(detail::LinearToSrgb(red), detail::LinearToSrgb(green),
                              detail::LinearToSrgb(blue));
    if (colour == 0) colour = 1;
    if (std::find(colours.begin(), colours.end(), colour) == colours.end())
      colours.push_back(colour);
  }
  return colours;
}

// Floyd-Steinberg in linear light, serpentine rows; each pixel takes the
// palette colour nearest (in Oklab) to its colour plus the error carried to it.
void Diffuse(Bitmap& bitmap, const std::vector<TColor>& colours, const OklabSearch& search) {
  const std::array<float, 256>& toLinear = detail::SrgbToLinearTable();
  constexpr int kRow = (kPictureWidth + 2) * 3;  // one pixel of margin on each side
  std::vector<float> current(kRow, 0.0f), next(kRow, 0.0f);
  for (int y = 0; y < kPictureHeight; ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    std::fill(next.begin(), next.end(), 0.0f);
    for (int i = 0; i < kPictureWidth; ++i) {
      const int x = forward ? i : kPictureWidth - 1 - i;
      std::uint8_t* pixel = bitmap.Data() + static_cast<std::size_t>(y) * bitmap.Stride() +
                            static_cast<std::size_t>(x) * 3;
      float* error = &current[static_cast<std::size_t>(x + 1) * 3];
      float want[3];
      for (int k = 0; k < 3; ++k) want[k] = std::clamp(toLinear[pixel[k]] + error[k], 0.0f, 1.0f);
      const TColor chosen = colours[static_cast<std::size_t>(
          search.Find(detail::LinearToOklab(want[0], want[1], want[2])).index)];
      pixel[0] = RedOf(chosen);
      pixel[1] = GreenOf(chosen);
      pixel[2] = BlueOf(chosen);
      for (int k = 0; k < 3; ++k) {
        const float rest = want[k] - toLinear[pixel[k]];
        current[static_cast<std::size_t>(x + 1 + step) * 3 + static_cast<std::size_t>(k)] +=
            rest * (7.0f / 16);
        next[static_cast<std::size_t>(x + 1 - step) * 3 + static_cast<std::size_t>(k)] +=
            rest * (3.0f / 16);
        next[static_cast<std::size_t>(x + 1) * 3 + static_cast<std::size_t>(k)] +=
            rest * (5.0f / 16);
        next[static_cast<std::size_t>(x + 1 + step) * 3 + static_cast<std::size_t>(k)] +=
            rest * (1.0f / 16);
      }
    }
    std::swap(current, next);
  }
}

}  // namespace

std::optional<PaletteTable> ReduceColoursBest(Bitmap& bitmap, bool dither) {
  if (bitmap.Width() < kPictureWidth || bitmap.Height() < kPictureHeight) return std::nullopt;
  bitmap.Resize(kPictureWidth, kPictureHeight);
  const ColourCensus census = TakeCensus(bitmap);
  std::vector<TColor> mapped;  // the new colour of each colour of the census
  if (census.colours.size() <= kMaxColours) {
    // Few enough already: every colour stays, black as red 1.
    mapped = census.colours;
    std::replace(mapped.begin(), mapped.end(), TColor{0}, TColor{1});
  } else {
    std::vector<Oklab> labs(census.colours.size());
    for (std::size_t i = 0; i < census.colours.size(); ++i) labs[i] = OklabOf(census.colours[i]);
    const Cells cells = GroupIntoCells(census, labs, CellBits(census));
    std::vector<Oklab> palette = SplitPalette(cells.points, cells.counts);
    Refine(cells.points, cells.counts, palette);
    const std::vector<TColor> colours = ToColours(palette);
    std::vector<Oklab> paletteLabs(colours.size());
    for (std::size_t k = 0; k < colours.size(); ++k) paletteLabs[k] = OklabOf(colours[k]);
    if (dither) {
      Diffuse(bitmap, colours, OklabSearch(paletteLabs));
      return BuildPalette(bitmap);
    }
    const std::vector<int> nearest = NearestOfColours(labs, cells, paletteLabs);
    mapped.resize(census.colours.size());
    for (std::size_t i = 0; i < mapped.size(); ++i)
      mapped[i] = colours[static_cast<std::size_t>(nearest[i])];
  }
  std::uint8_t* p = bitmap.Data();
  for (int i = 0; i < kPixels; ++i, p += 3) {
    const TColor colour = mapped[census.pixelColour[static_cast<std::size_t>(i)]];
    p[0] = RedOf(colour);
    p[1] = GreenOf(colour);
    p[2] = BlueOf(colour);
  }
  return BuildPalette(bitmap);
}

std::optional<PaletteTable> ReduceColours(Bitmap& bitmap, ColourReduction reduction, bool dither) {
  return reduction == ColourReduction::Best ? ReduceColoursBest(bitmap, dither)
                                            : ReducePalette(bitmap);
}

}  // namespace tessellon
