// SPDX-License-Identifier: GPL-3.0-or-later
// The palette reduction: BuildPalette, NearestPaletteIndex,
// UsedPaletteCount, ReducePalette.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "picture/codec.h"
#include "picture/nearest_search.h"

namespace tessellon {
namespace detail {

NearestSearch::NearestSearch(const PaletteTable& palette) {
  entries_ = UsedPaletteCount(palette) - 1;
  std::int32_t red[kLanes], green[kLanes], blue[kLanes];
  for (int i = 0; i < kLanes; ++i) {
    if (i < entries_) {
      const TColor colour = palette[static_cast<std::size_t>(i + 1)];
      red[i] = RedOf(colour);
      green[i] = GreenOf(colour);
      blue[i] = BlueOf(colour);
    } else {
      // Farther from every colour than any real entry: never the nearest.
      red[i] = green[i] = blue[i] = kFar;
    }
  }
#if defined(TESSELLON_NEAREST_SIMD128)
  for (int v = 0; v < kLanes / 4; ++v) {
    const int i = 4 * v;
    std::int32_t redGreen[4], blue4[4], norm[4];
    for (int k = 0; k < 4; ++k) {
      // Padding lanes: zero colour, so only the norm counts, and a norm above
      // any real partial sum (those lie in -3 * 255^2 .. 3 * 255^2).
      const bool used = i + k < entries_;
      redGreen[k] = used ? (green[i + k] << 16) | red[i + k] : 0;
      blue4[k] = used ? blue[i + k] : 0;
      norm[k] =
          used ? red[i + k] * red[i + k] + green[i + k] * green[i + k] + blue[i + k] * blue[i + k]
               : kFar * kFar;
    }
    redGreen_[v] = wasm_i32x4_make(redGreen[0], redGreen[1], redGreen[2], redGreen[3]);
    blue_[v] = wasm_i32x4_make(blue4[0], blue4[1], blue4[2], blue4[3]);
    norm_[v] = wasm_i32x4_make(norm[0], norm[1], norm[2], norm[3]);
  }
#elif defined(TESSELLON_NEAREST_SSE2)
  for (int v = 0; v < kLanes / 4; ++v) {
    const int i = 4 * v;
    redGreen_[v] =
        _mm_setr_epi32((green[i] << 16) | red[i], (green[i + 1] << 16) | red[i + 1],
                       (green[i + 2] << 16) | red[i + 2], (green[i + 3] << 16) | red[i + 3]);
    blue_[v] = _mm_setr_epi32(blue[i], blue[i + 1], blue[i + 2], blue[i + 3]);
  }
#else
  std::copy_n(red, kLanes, red_);
  std::copy_n(green, kLanes, green_);
  std::copy_n(blue, kLanes, blue_);
#endif
}

}  // namespace detail

namespace {

constexpr std::size_t kMaxPaletteColours = 63;

// The distinct colours of the top-left 120 x 112 pixels in the order the scan
// first meets them: bottom row first, each row from right to left.
std::vector<TColor> CollectColours(const Bitmap& bitmap) {
  // Open addressing over 2^15 slots (at most 13440 colours, so never more
  // than 41% full); an empty slot holds a value no 24-bit colour has.
  constexpr std::size_t kSlots = 1u << 15;
  constexpr TColor kEmpty = 0xFFFFFFFFu;
  std::vector<TColor> seen(kSlots, kEmpty);
  std::vector<TColor> colours;
  colours.reserve(static_cast<std::size_t>(kPictureWidth) * kPictureHeight);
  for (int y = kPictureHeight - 1; y >= 0; --y) {
    for (int x = kPictureWidth - 1; x >= 0; --x) {
      const TColor colour = bitmap.Pixel(x, y);
      std::size_t slot = (colour * 2654435761u) >> 17;
      while (seen[slot] != kEmpty && seen[slot] != colour) slot = (slot + 1) & (kSlots - 1);
      if (seen[slot] == kEmpty) {
        seen[slot] = colour;
        colours.push_back(colour);
      }
    }
  }
  return colours;
}

}  // namespace

int UsedPaletteCount(const PaletteTable& palette) {
  for (int i = 63; i >= 1; --i) {
    if (palette[static_cast<std::size_t>(i)] != 0) return i + 1;
  }
  return 1;
}

std::uint8_t NearestPaletteIndex(const PaletteTable& palette, TColor color) {
  // Squared distances are compared; the root is taken only on an
  // improvement. e < best (truncated) holds exactly when D < best^2.
  const int count = UsedPaletteCount(palette);
  std::uint8_t best = 0;
  std::uint64_t bestSquared = UINT64_MAX;  // bestDistance = 2^32 - 1: anything is nearer
  for (int i = 1; i < count; ++i) {
    const std::uint32_t squared =
        detail::SquaredDistance(color, palette[static_cast<std::size_t>(i)]);
    if (squared < bestSquared) {
      const std::uint64_t distance = detail::IntegerSqrt(squared);
      best = static_cast<std::uint8_t>(i);
      bestSquared = distance * distance;
    }
  }
  return best;
}

// The merge passes, with the threshold T carried from pass to pass.
//
// When a pass removes nothing and the threshold that the next pass computes
// is not above this pass's one, the list would never change again and the
// passes would never end (this happens at T = 1 for smooth gradients whose
// neighbours differ by 1). The rule: after a pass that removed nothing, the
// next pass's threshold is at least this pass's threshold plus one,
// T = max(computed T, previous T + 1).
//
// It changes nothing for pictures whose passes end by themselves: in those,
// every pass that removes nothing is followed by a pass whose computed
// threshold is already higher (were it not, the list would stay the same
// and, the step being monotonic in T, no later threshold would be higher, so
// the passes would not end). And it always ends: each pass that removes
// nothing raises the threshold by at least one, and at T = 442 every pair is
// closer than T (distances are at most 441.7), so a removal follows within
// at most 442 passes, and every removal shortens the list.
void MergeColourList(std::vector<TColor>& list) {
  // The squared and truncated distance of each neighbouring pair are kept
  // from pass to pass: a pass changes only the pairs around what it
  // removed, and taking a root of every pair on every pass would be most of
  // the cost.
  std::vector<std::uint32_t> squared(list.size());
  std::vector<std::uint16_t> distance(list.size());
  const auto measure = [&](std::size_t pair) {
    squared[pair] = detail::SquaredDistance(list[pair], list[pair + 1]);
    distance[pair] = static_cast<std::uint16_t>(detail::IntegerSqrt(squared[pair]));
  };
  for (std::size_t i = 0; i + 1 < list.size(); ++i) measure(i);

  std::uint64_t threshold = 0;
  bool lastPassRemovedNothing = false;
  while (list.size() > kMaxPaletteColours) {
    const std::size_t n = list.size();
    const std::uint64_t previous = threshold;
    // 1. Accumulate onto the carried threshold.
    for (std::size_t i = 0; i + 1 < n; ++i) threshold += distance[i];
    // 2. Threshold.
    threshold = threshold * 339 / (200 * static_cast<std::uint64_t>(n));
    if (lastPassRemovedNothing) threshold = std::max(threshold, previous + 1);
    const std::uint64_t limit = threshold * threshold;
    // 3. Merge scan, compacting in place. Pair (j, j + 1) of the list at the
    // start of the pass is compared; removing j keeps j + 1 and moves on to
    // (j + 2, j + 3), the skip that follows a removal. A kept colour whose
    // kept neighbour before it was its neighbour before the pass keeps that
    // pair's distances; any other new pair is measured afresh.
    std::size_t write = 0;
    std::size_t j = 0;
    std::size_t length = n;
    std::size_t lastKept = 0;  // where the last kept colour stood at the start of the pass
    const auto keep = [&](std::size_t from) {
      list[write] = list[from];
      if (write > 0) {
        if (lastKept + 1 == from) {
          squared[write - 1] = squared[lastKept];
          distance[write - 1] = distance[lastKept];
        } else {
          measure(write - 1);
        }
      }
      ++write;
      lastKept = from;
    };
    while (j + 1 < n) {
      if (squared[j] < limit) {
        --length;  // list[j] goes, list[j + 1] stays
        keep(j + 1);
        j += 2;
        if (length <= kMaxPaletteColours) break;
      } else {
        keep(j);
        j += 1;
      }
    }
    // The rest of the list (the last colour, or everything after an early stop).
    for (; j < n; ++j) keep(j);
    list.resize(write);
    lastPassRemovedNothing = write == n;
  }
}

std::optional<PaletteTable> BuildPalette(const Bitmap& bitmap) {
  if (bitmap.Width() < kPictureWidth || bitmap.Height() < kPictureHeight) return std::nullopt;
  std::vector<TColor> list = CollectColours(bitmap);
  MergeColourList(list);
  PaletteTable palette{};
  for (std::size_t j = 1; j <= list.size(); ++j) {
    palette[j] = list[j - 1] != 0 ? list[j - 1] : 1;  // black is stored as red 1
  }
  return palette;
}

namespace {

// Repaints the 120 x 112 bitmap with `search`'s answers. Colours repeat in
// most pictures: recent answers are remembered.
template <typename Search>
void Repaint(Bitmap& bitmap, const PaletteTable& palette, const Search& search) {
  constexpr std::size_t kCacheSize = 1024;
  std::vector<TColor> cachedColour(kCacheSize, 0xFFFFFFFFu);
  std::vector<TColor> cachedResult(kCacheSize, 0);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const TColor colour = bitmap.Pixel(x, y);
      const std::size_t slot = (colour * 2654435761u) >> 22;
      if (cachedColour[slot] != colour) {
        cachedColour[slot] = colour;
        cachedResult[slot] = palette[search.Find(colour)];
      }
      bitmap.SetPixel(x, y, cachedResult[slot]);
    }
  }
}

#if defined(__x86_64__) && !defined(TESSELLON_SCALAR_SEARCH)
#define TESSELLON_WIDE_SEARCH 1
// NearestSearch eight entries at a time, for processors with AVX2 (chosen
// when the program runs). A picture scaled into the frame has thousands of
// colours, and their search was the largest part of reducing it. Same
// answers: all squared distances, their minimum, one root, the first entry
// below the bound.
class WideSearch {
 public:
  __attribute__((target("avx2"))) explicit WideSearch(const PaletteTable& palette) {
    entries_ = UsedPaletteCount(palette) - 1;
    alignas(32) std::int32_t redGreen[kLanes], blue[kLanes];
    for (int i = 0; i < kLanes; ++i) {
      // Padding lanes lie farther from every colour than any real entry; the
      // lanes past a full palette have no entry to read.
      const TColor colour = i < entries_ ? palette[static_cast<std::size_t>(i + 1)] : 0;
      const std::int32_t red = i < entries_ ? RedOf(colour) : kFar;
      const std::int32_t green = i < entries_ ? GreenOf(colour) : kFar;
      redGreen[i] = (green << 16) | red;
      blue[i] = i < entries_ ? BlueOf(colour) : kFar;
    }
    for (int v = 0; v < kLanes / 8; ++v) {
      redGreen_[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(redGreen + 8 * v));
      blue_[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(blue + 8 * v));
    }
  }

  __attribute__((target("avx2"))) std::uint8_t Find(TColor color) const {
    if (entries_ == 0) return 0;
    const std::int32_t red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
    const __m256i colourRedGreen = _mm256_set1_epi32((green << 16) | red);
    const __m256i colourBlue = _mm256_set1_epi32(blue);
    __m256i squared[kLanes / 8];
    __m256i smallest = _mm256_set1_epi32(INT32_MAX);
    for (int v = 0; v < kLanes / 8; ++v) {
      const __m256i rg = _mm256_sub_epi16(redGreen_[v], colourRedGreen);
      const __m256i b = _mm256_sub_epi16(blue_[v], colourBlue);
      squared[v] = _mm256_add_epi32(_mm256_madd_epi16(rg, rg), _mm256_madd_epi16(b, b));
      smallest = _mm256_min_epi32(smallest, squared[v]);
    }
    smallest = _mm256_min_epi32(smallest, _mm256_permute2x128_si256(smallest, smallest, 1));
    smallest = _mm256_min_epi32(smallest, _mm256_shuffle_epi32(smallest, _MM_SHUFFLE(1, 0, 3, 2)));
    smallest = _mm256_min_epi32(smallest, _mm256_shuffle_epi32(smallest, _MM_SHUFFLE(2, 3, 0, 1)));
    const auto minimum = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(smallest));
    const std::uint32_t next = detail::IntegerSqrt(minimum) + 1;
    const __m256i limit = _mm256_set1_epi32(static_cast<std::int32_t>(next * next));
    for (int v = 0;; ++v) {
      const int below =
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, squared[v])));
      if (below != 0)
        return static_cast<std::uint8_t>(8 * v + __builtin_ctz(static_cast<unsigned>(below)) + 1);
    }
  }

 private:
  static constexpr int kLanes = 64;
  static constexpr std::int32_t kFar = 10000;
  int entries_ = 0;
  __m256i redGreen_[kLanes / 8];
  __m256i blue_[kLanes / 8];
};
#endif

}  // namespace

void PaintNearest(Bitmap& bitmap, const PaletteTable& palette) {
  bitmap.Resize(kPictureWidth, kPictureHeight);
#ifdef TESSELLON_WIDE_SEARCH
  if (__builtin_cpu_supports("avx2")) {
    Repaint(bitmap, palette, WideSearch(palette));
    return;
  }
#endif
  Repaint(bitmap, palette, detail::NearestSearch(palette));
}

std::optional<PaletteTable> ReducePalette(Bitmap& bitmap) {
  const std::optional<PaletteTable> palette = BuildPalette(bitmap);
  if (!palette) return std::nullopt;
  PaintNearest(bitmap, *palette);
  return palette;
}

}  // namespace tessellon
