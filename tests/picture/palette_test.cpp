// SPDX-License-Identifier: GPL-3.0-or-later
// The palette reduction, checked on small lists worked out by hand and
// against a plain, slow rewrite of the merge passes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "picture/codec.h"

namespace tessellon {
namespace {

// ---- The slow rewrite: the merge passes written plainly (erase from the middle,
// a root per entry), with a pass limit in place of the open case.

std::uint32_t SlowDistance(TColor a, TColor b) {
  // The result is the Euclidean distance cut down to a whole number, from 0 for equal colours to
  // 441 between black and white. The cutting matters: squared distances 4 and 8 both give 2, so
  // unequal colours can tie, and the tests on ties rely on that.
  const double dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
  return static_cast<std::uint32_t>(std::floor(std::sqrt(dr * dr + dg * dg + db * db)));
}

// Gives the palette that BuildPalette is compared with, or nullopt when the passes do not end.
// Reads the top left 120 x 112 pixels whatever the bitmap's size, so the bitmap must be at least
// that large.
std::optional<PaletteTable> SlowBuildPalette(const Bitmap& bitmap) {
  std::vector<TColor> list;
  std::set<TColor> seen;
  // The scan runs from the bottom right corner leftwards and then upwards. The list keeps
  // first-seen order, which decides both which colours are neighbours in the merge and which index
  // each one gets; the set only filters repeats.
  for (int y = 111; y >= 0; --y) {
    for (int x = 119; x >= 0; --x) {
      if (seen.insert(bitmap.Pixel(x, y)).second) list.push_back(bitmap.Pixel(x, y));
    }
  }
  // The threshold lives outside the loop on purpose: each pass adds its distances on top of the
  // previous value, so resetting it per pass would change the results.
  std::uint32_t t = 0;
  int passes = 0;
  while (list.size() > 63) {
    // A pass that removes nothing and leaves t as it was would be repeated for ever, so the limit
    // turns that case into nullopt.
    if (++passes > 5000) return std::nullopt;  // the open case: would not end
    const std::size_t n = list.size();
    for (std::size_t i = 0; i + 1 < n; ++i) t += SlowDistance(list[i], list[i + 1]);
    // About 1.695 times the mean step, rounded down. n is the length before the pass removes
    // anything, and the sum over n - 1 gaps is divided by n. For 64 reds 4 apart: 63 gaps give
    // 252, and 252 * 339 / 12800 is 6.
    t = static_cast<std::uint32_t>(std::uint64_t{t} * 339 / (200 * n));
    std::size_t i = 0;
    while (i + 1 < list.size()) {
      // The comparison is strict, so a gap equal to t survives. The earlier colour of a close pair
      // is the one dropped.
      if (SlowDistance(list[i], list[i + 1]) < t) {
        list.erase(list.begin() + static_cast<long>(i));
        // Checked after each single removal, so a pass ends in the middle once 63 are left and the
        // list never falls below that.
        if (list.size() <= 63) break;
      }
      // Also runs after a removal, when position i already holds the colour that outlived the
      // pair. That colour is stepped over and not compared with its next neighbour in this pass:
      // from red 0, 3, 6, 9 at t = 5, red 0 goes, 3 is skipped, 6 goes and 9 stays.
      ++i;
    }
  }
  PaletteTable palette{};
  // Colours sit at 1 to 63 and entry 0 stays 0. A zero at the end of the table reads as unused, so
  // black is stored as 1, which is red 1.
  for (std::size_t j = 1; j <= list.size(); ++j) palette[j] = list[j - 1] == 0 ? 1 : list[j - 1];
  return palette;
}

// Plain search over entries 1 to count - 1. With no used entries the loop does not run and the
// answer is 0.
std::uint8_t SlowNearest(const PaletteTable& palette, TColor c) {
  const int count = UsedPaletteCount(palette);
  std::uint8_t best = 0;
  std::uint32_t bestDistance = 4294967295u;
  for (int i = 1; i < count; ++i) {
    const std::uint32_t e = SlowDistance(c, palette[static_cast<std::size_t>(i)]);
    // Strictly less, so the lowest index wins a tie. The starting distance is above any real one,
    // so entry 1 is always taken first.
    if (e < bestDistance) {
      best = static_cast<std::uint8_t>(i);
      bestDistance = e;
    }
  }
  return best;
}

// ---- Pictures

// Every pixel `background`, except the bottom row, whose pixels read from
// right to left begin with `colours`.
Bitmap BottomRowPicture(const std::vector<TColor>& colours, TColor background) {
  // Holds at most 120 colours, one per column. The background comes next in the scan after the
  // listed colours, and adds a new list entry only if it is not among them.
  Bitmap bitmap(120, 112, background);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    bitmap.SetPixel(119 - static_cast<int>(i), 111, colours[i]);
  }
  return bitmap;
}

std::vector<TColor> Reds(int count, int step) {
  // The first colour is black (red 0). The largest product must stay within 255, as 63 * 4 = 252
  // does, or the cast would wrap and repeat earlier reds.
  std::vector<TColor> reds;
  for (int i = 0; i < count; ++i)
    reds.push_back(MakeColor(static_cast<std::uint8_t>(i * step), 0, 0));
  return reds;
}

std::set<TColor> ColoursOf(const Bitmap& bitmap) {
  std::set<TColor> colours;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) colours.insert(bitmap.Pixel(x, y));
  }
  return colours;
}

TEST(BuildPalette, FewColoursInScanOrderBlackAsRedOne) {
  // Bottom row right to left: blue, black, green; everything else white.
  Bitmap bitmap =
      BottomRowPicture({MakeColor(0, 0, 255), 0, MakeColor(0, 255, 0)}, MakeColor(255, 255, 255));
  // Taken before the palette is built, to show that BuildPalette leaves the pixels alone; later it
  // is patched by hand into the expected result of ReducePalette.
  Bitmap copy = bitmap;
  const PaletteTable palette = *BuildPalette(bitmap);
  EXPECT_EQ(palette[0], 0u);
  EXPECT_EQ(palette[1], MakeColor(0, 0, 255));
  EXPECT_EQ(palette[2], MakeColor(1, 0, 0));
  EXPECT_EQ(palette[3], MakeColor(0, 255, 0));
  EXPECT_EQ(palette[4], MakeColor(255, 255, 255));
  for (std::size_t k = 5; k < 64; ++k) EXPECT_EQ(palette[k], 0u);
  EXPECT_EQ(UsedPaletteCount(palette), 5);
  EXPECT_EQ(bitmap, copy) << "BuildPalette changes no pixel";

  ReducePalette(bitmap);
  // The second pixel from the right was the black one. Black itself is no longer in the palette,
  // so painting gives it the stored red 1, while the other three colours match their entries
  // exactly.
  EXPECT_EQ(bitmap.Pixel(118, 111), MakeColor(1, 0, 0));
  copy.SetPixel(118, 111, MakeColor(1, 0, 0));
  EXPECT_EQ(bitmap, copy) << "only black changes";
}

TEST(BuildPalette, OneColour) {
  Bitmap bitmap(120, 112, MakeColor(5, 6, 7));
  const PaletteTable palette = *ReducePalette(bitmap);
  EXPECT_EQ(palette[1], MakeColor(5, 6, 7));
  EXPECT_EQ(UsedPaletteCount(palette), 2);
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(5, 6, 7)), 1);
  // With a single used entry even a distant colour gets index 1; index 0 is not a candidate.
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(255, 0, 0)), 1);
  EXPECT_EQ(bitmap, Bitmap(120, 112, MakeColor(5, 6, 7)));
}

TEST(BuildPalette, AllBlack) {
  Bitmap bitmap(120, 112, 0);
  const PaletteTable palette = *ReducePalette(bitmap);
  EXPECT_EQ(palette[1], 1u);
  EXPECT_EQ(UsedPaletteCount(palette), 2);
  EXPECT_EQ(bitmap, Bitmap(120, 112, MakeColor(1, 0, 0)));
}

TEST(BuildPalette, SixtyFourRedsLoseTheDarkestOnly) {
  // Red 0, 4, ... 252: T = 252 * 339 / 12800 = 6; red 0 goes, and the pass
  // stops at 63 colours.
  Bitmap bitmap = BottomRowPicture(Reds(64, 4), 0);
  // The black background is the same colour as the first red, so the list has exactly 64 entries
  // and one removal is enough.
  const PaletteTable palette = *ReducePalette(bitmap);
  for (std::size_t j = 1; j <= 63; ++j)
    EXPECT_EQ(palette[j], MakeColor(static_cast<std::uint8_t>(4 * j), 0, 0));
  EXPECT_EQ(bitmap.Pixel(0, 0), MakeColor(4, 0, 0)) << "red 0 becomes red 4";
  EXPECT_EQ(bitmap.Pixel(119, 111), MakeColor(4, 0, 0));
  EXPECT_EQ(bitmap.Pixel(118, 111), MakeColor(4, 0, 0));
  EXPECT_EQ(bitmap.Pixel(117, 111), MakeColor(8, 0, 0));
}

TEST(BuildPalette, SixtySixRedsLoseEveryOtherOfTheFirstSix) {
  // Red 0, 3, ... 195: T = 195 * 339 / 13200 = 5; red 0, 6 and 12 go.
  const PaletteTable palette = *BuildPalette(BottomRowPicture(Reds(66, 3), 0));
  EXPECT_EQ(palette[1], MakeColor(3, 0, 0));
  EXPECT_EQ(palette[2], MakeColor(9, 0, 0));
  EXPECT_EQ(palette[3], MakeColor(15, 0, 0));
  EXPECT_EQ(palette[4], MakeColor(18, 0, 0));
  EXPECT_EQ(palette[5], MakeColor(21, 0, 0));
  EXPECT_EQ(palette[63], MakeColor(195, 0, 0));
  EXPECT_EQ(UsedPaletteCount(palette), 64);
}

TEST(MergeColourList, SixtySixReds) {
  std::vector<TColor> list = Reds(66, 3);
  MergeColourList(list);
  ASSERT_EQ(list.size(), 63u);
  EXPECT_EQ(list[0], MakeColor(3, 0, 0));
  EXPECT_EQ(list[1], MakeColor(9, 0, 0));
  EXPECT_EQ(list[2], MakeColor(15, 0, 0));
  EXPECT_EQ(list[3], MakeColor(18, 0, 0));
  // A list already at the limit gets no pass at all, although its neighbours are only 1 apart.
  std::vector<TColor> short_ = Reds(63, 1);
  MergeColourList(short_);
  EXPECT_EQ(short_, Reds(63, 1));
}

TEST(NearestPaletteIndex, TiesGoToTheLowerIndex) {
  PaletteTable palette{};
  palette[1] = MakeColor(10, 0, 0);
  palette[2] = MakeColor(12, 0, 0);
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(11, 0, 0)), 1);
  // The squared distance is 3 to both entries, which truncates to 1 on both sides, so this is a
  // tie as well.
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(11, 1, 1)), 1);
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(12, 0, 0)), 2);
  palette[1] = MakeColor(22, 22, 0);
  palette[2] = MakeColor(20, 22, 0);
  // Entry 2 is nearer before truncation (2 against 2.83), yet the lower index must win. A search
  // that compared squared distances would answer 2 here.
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(20, 20, 0)), 1) << "D 8 and 4, both distance 2";
}

TEST(NearestPaletteIndex, EmptyPaletteAndHoles) {
  EXPECT_EQ(NearestPaletteIndex(PaletteTable{}, MakeColor(1, 2, 3)), 0);
  EXPECT_EQ(UsedPaletteCount(PaletteTable{}), 1);
  PaletteTable palette{};
  palette[5] = MakeColor(200, 200, 200);
  // The count is the highest non-zero index plus one, not the number of non-zero entries.
  EXPECT_EQ(UsedPaletteCount(palette), 6);
  // Entries 1-4 are 0 (black) but in use, below the highest non-zero entry.
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(3, 0, 0)), 1);
  EXPECT_EQ(NearestPaletteIndex(palette, MakeColor(190, 200, 200)), 5);
  palette[63] = 5;
  EXPECT_EQ(UsedPaletteCount(palette), 64);
}

TEST(NearestPaletteIndex, AgreesWithTheSlowRewriteAndTheEncoder) {
  // The fixed seed makes each run draw the same palettes and pixels.
  std::mt19937 random(17);
  for (int round = 0; round < 50; ++round) {
    PaletteTable palette{};
    const int used = 1 + static_cast<int>(random() % 63);
    // Clustered entries make ties of the truncated distance common.
    const int base = static_cast<int>(random() % 200);
    for (int k = 1; k <= used; ++k) {
      palette[static_cast<std::size_t>(k)] = MakeColor(
          static_cast<std::uint8_t>(base + random() % 12),
          static_cast<std::uint8_t>(base + random() % 12), static_cast<std::uint8_t>(random() % 3));
    }
    Bitmap bitmap(120, 112);
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 120; ++x) {
        // Even rounds draw pixels around the cluster, where ties are frequent; odd rounds draw
        // from all colours. With base below 3 the channel can go below zero and wraps in the cast
        // to a high value such as 253, which is still a valid pixel.
        const TColor c = round % 2 == 0
                             ? MakeColor(static_cast<std::uint8_t>(base - 3 + random() % 18),
                                         static_cast<std::uint8_t>(base - 3 + random() % 18),
                                         static_cast<std::uint8_t>(random() % 5))
                             : static_cast<TColor>(random() & 0xFFFFFF);
        bitmap.SetPixel(x, y, c);
        ASSERT_EQ(NearestPaletteIndex(palette, c), SlowNearest(palette, c));
      }
    }
    // The encoder's own search gives the same indices.
    std::array<std::uint8_t, kPictureBlockSize> block{};
    EncodePicture(bitmap, palette, block);
    // 210 tiles of 8 x 8 pixels, 15 across and 14 down, cover the picture. At 6 bits per pixel a
    // tile takes 48 bytes. Only the top row of each tile is compared here.
    for (std::size_t t = 0; t < 210; ++t) {
      const TilePlace place = TileOrder[t];
      const std::uint8_t* b = &block[264 + 48 * t];
      // A row is three 16-bit words, each with its high byte first, the first word lowest. Pixel k
      // then takes bits 6k to 6k + 5, so pixel 2 straddles two words. Leading bytes 0x12 0x34 give
      // the low word 0x1234: pixel 0 is 52 and pixel 1 is 8.
      const std::uint64_t row = (std::uint64_t{b[0]} << 8 | b[1]) |
                                (std::uint64_t{b[2]} << 24 | std::uint64_t{b[3]} << 16) |
                                (std::uint64_t{b[4]} << 40 | std::uint64_t{b[5]} << 32);
      for (int k = 0; k < 8; ++k) {
        ASSERT_EQ((row >> (6 * k)) & 63,
                  SlowNearest(palette, bitmap.Pixel(8 * place.column + k, 8 * place.row)));
      }
    }
  }
}

TEST(NearestPaletteIndex, PaintingAndTheEncoderAgreeAtTheCubeCorners) {
  // The searches work on groups of entries: palettes that end at and just
  // past a group's edge, the same corner colour at neighbouring and at
  // distant indices (exact ties), and colours at the largest distances.
  const auto corner = [](int k) {
    // Only the low three bits of k count, one per channel, so any non-negative k gives one of the
    // eight corners.
    return MakeColor(k & 1 ? 255 : 0, k & 2 ? 255 : 0, k & 4 ? 255 : 0);
  };
  std::mt19937 random(29);
  for (int used : {1, 3, 4, 5, 8, 9, 16, 17, 62, 63}) {
    PaletteTable palette{};
    // k / 2 gives indices 2 and 3, 4 and 5 and so on the same corner, and the pattern returns
    // after 16 indices.
    for (int k = 1; k <= used; ++k)
      palette[static_cast<std::size_t>(k)] = corner(k / 2 * 3 + used + 6);
    // A black last entry would read as unused and shorten the palette below the intended length.
    // With 4 entries the last is corner(16), which is black, so it becomes red 1.
    if (palette[static_cast<std::size_t>(used)] == 0) palette[static_cast<std::size_t>(used)] = 1;
    Bitmap bitmap(120, 112);
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 120; ++x) {
        const int i = 120 * y + x;
        // The first eight pixels are the corners themselves, which brings in exact matches and the
        // full distance of 441; the rest are random.
        bitmap.SetPixel(x, y, i < 8 ? corner(i) : static_cast<TColor>(random() & 0xFFFFFF));
      }
    }
    // PaintNearest overwrites its bitmap, while the encoder and the slow search need the original
    // colours.
    Bitmap painted = bitmap;
    PaintNearest(painted, palette);
    std::array<std::uint8_t, kPictureBlockSize> block{};
    EncodePicture(bitmap, palette, block);
    for (std::size_t t = 0; t < 210; ++t) {
      const TilePlace place = TileOrder[t];
      for (int r = 0; r < 8; ++r) {
        const std::uint8_t* b = &block[264 + 48 * t + 6 * static_cast<std::size_t>(r)];
        const std::uint64_t row = (std::uint64_t{b[0]} << 8 | b[1]) |
                                  (std::uint64_t{b[2]} << 24 | std::uint64_t{b[3]} << 16) |
                                  (std::uint64_t{b[4]} << 40 | std::uint64_t{b[5]} << 32);
        for (int k = 0; k < 8; ++k) {
          const int x = 8 * place.column + k, y = 8 * place.row + r;
          const std::uint8_t expected = SlowNearest(palette, bitmap.Pixel(x, y));
          ASSERT_EQ((row >> (6 * k)) & 63, expected) << used << " entries, pixel " << x << "," << y;
          // Painting yields a colour, not an index, so it is compared through the palette entry
          // that the slow search chose.
          ASSERT_EQ(painted.Pixel(x, y), palette[expected])
              << used << " entries, pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(BuildPalette, AgreesWithTheSlowRewrite) {
  std::mt19937 random(23);
  int compared = 0;
  for (int round = 0; round < 60; ++round) {
    // Up to two extra columns and rows, which must have no influence on the palette.
    Bitmap bitmap(120 + static_cast<int>(random() % 3), 112 + static_cast<int>(random() % 3));
    // Four kinds of picture: free noise, a noisy gradient, reds only with 64 to 127 possible
    // values, so just over the limit, and a coarse grid of at most 100 colours.
    const int kind = round % 4;
    const int spread = 1 + static_cast<int>(random() % 64);
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        TColor c;
        if (kind == 0) {
          c = static_cast<TColor>(random() & 0xFFFFFF);
        } else if (kind == 1) {
          c = MakeColor(static_cast<std::uint8_t>(x * 2 + random() % spread),
                        static_cast<std::uint8_t>(y + random() % spread),
                        static_cast<std::uint8_t>(random() % 8));
        } else if (kind == 2) {
          c = MakeColor(static_cast<std::uint8_t>(random() % (spread + 63)), 0, 0);
        } else {
          c = MakeColor(static_cast<std::uint8_t>(random() % 5 * 60),
                        static_cast<std::uint8_t>(random() % 5 * 60),
                        static_cast<std::uint8_t>(random() % 4 * 80));
        }
        bitmap.SetPixel(x, y, c);
      }
    }
    const std::optional<PaletteTable> expected = SlowBuildPalette(bitmap);
    // The plain passes have no answer for such a picture, so there is nothing to compare. The
    // count checked at the end keeps these skips from emptying the test.
    if (!expected) continue;
    ++compared;
    EXPECT_EQ(BuildPalette(bitmap), *expected) << "round " << round;
    Bitmap reduced = bitmap;
    const PaletteTable palette = *ReducePalette(reduced);
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 120; ++x) {
        // The expected index comes from the original pixel, since the reduced one has already been
        // painted.
        ASSERT_EQ(reduced.Pixel(x, y), palette[SlowNearest(palette, bitmap.Pixel(x, y))]);
      }
    }
  }
  EXPECT_GE(compared, 50);
}

TEST(BuildPalette, GradientThatWouldNeverEndIsReducedTo63Colours) {
  // Each row steps red by 1 per pixel from 0 to 119: neighbours in the scan
  // are 1 apart, T stays 1 and, run plainly, no pass would remove
  // anything. The extra rule raises T to 2 after the pass that removed nothing.
  Bitmap bitmap(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x)
      bitmap.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(x), 0, 0));
  }
  // The 120 reds have 119 gaps of 1: 119 * 339 / 24000 is 1. The next pass starts from 1 + 119 =
  // 120, which again gives 1, and a gap of 1 is not below 1.
  EXPECT_FALSE(SlowBuildPalette(bitmap).has_value()) << "the plain passes would not end";
  const PaletteTable palette = *ReducePalette(bitmap);
  EXPECT_EQ(UsedPaletteCount(palette), 64);
  EXPECT_LE(ColoursOf(bitmap).size(), 63u);
  // Pass 1 (T = 1) removes nothing; pass 2 at T = 2 removes red 119, 117, ...
  // (each the first of its pair) until 63 remain: 57 removals, red 119 down
  // to red 7 in steps of 2; then red 6 ... 0 stay.
  std::vector<TColor> expected;
  for (int red = 118; red >= 6; red -= 2)
    expected.push_back(MakeColor(static_cast<std::uint8_t>(red), 0, 0));
  for (int red = 5; red >= 0; --red)
    expected.push_back(MakeColor(static_cast<std::uint8_t>(red), 0, 0));
  ASSERT_EQ(expected.size(), 63u);
  for (std::size_t j = 1; j <= 63; ++j) {
    // Red 1 is entry 62 and black, stored as red 1, is entry 63, so the last two entries are
    // equal. Both still count as used.
    EXPECT_EQ(palette[j], expected[j - 1] == 0 ? 1u : expected[j - 1]) << j;
  }

  // Longer gradients in one channel over a 2-D picture end too.
  for (int channel = 0; channel < 3; ++channel) {
    Bitmap ramp(120, 112);
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 120; ++x) {
        // x + y reaches 230 at most, so the values do not wrap and there are 231 shades, far above
        // the limit.
        const auto v = static_cast<std::uint8_t>((x + y) % 256);
        ramp.SetPixel(x, y,
                      channel == 0   ? MakeColor(v, 50, 50)
                      : channel == 1 ? MakeColor(50, v, 50)
                                     : MakeColor(50, 50, v));
      }
    }
    ReducePalette(ramp);
    EXPECT_LE(ColoursOf(ramp).size(), 63u);
  }
}

TEST(BuildPalette, LargerPictureIsReducedFromItsTopLeftPart) {
  // The blue lies only outside the 120 x 112 part, so it would show up as a palette difference if
  // the scan read too far.
  Bitmap big(200, 150, MakeColor(0, 0, 200));
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x)
      big.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7));
  }
  Bitmap cut = big;
  cut.Resize(120, 112);
  EXPECT_EQ(BuildPalette(big), *BuildPalette(cut));
  const PaletteTable palette = *ReducePalette(big);
  ReducePalette(cut);
  EXPECT_EQ(big.Width(), 120);
  EXPECT_EQ(big.Height(), 112);
  EXPECT_EQ(big, cut);
  // Index 0 must not be the answer for a painted colour, since the palette's colours start at
  // entry 1.
  for (TColor c : ColoursOf(big)) EXPECT_NE(NearestPaletteIndex(palette, c), 0);
}

TEST(BuildPalette, SmallPicturesAreRefusedUntouched) {
  // Two of the sizes miss by a single column or row while the other side is more than large
  // enough, so both sides have to be checked separately.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{119, 200}, std::pair{200, 111}, std::pair{0, 0}}) {
    Bitmap bitmap(w, h, MakeColor(1, 2, 3));
    const Bitmap copy = bitmap;
    EXPECT_FALSE(ReducePalette(bitmap).has_value());
    EXPECT_FALSE(BuildPalette(bitmap).has_value());
    EXPECT_EQ(bitmap, copy);
  }
}

TEST(Bitmap, ResizeKeepsTheTopLeftPart) {
  Bitmap bitmap(3, 2);
  bitmap.SetPixel(0, 0, 1);
  // This pixel lies in the column that the resize cuts off. The one at (1, 1) has to move in
  // memory, because the row length changes from 9 to 6 bytes.
  bitmap.SetPixel(2, 1, 2);
  bitmap.SetPixel(1, 1, 3);
  bitmap.Resize(2, 3);
  EXPECT_EQ(bitmap.Pixel(0, 0), 1u);
  EXPECT_EQ(bitmap.Pixel(1, 1), 3u);
  // The third row is new and is filled with zero.
  EXPECT_EQ(bitmap.Pixel(1, 2), 0u);
  // Two pixels of three bytes, with no padding at the end of the row.
  EXPECT_EQ(bitmap.Stride(), 6u);
  Bitmap filled(4, 4, MakeColor(9, 8, 7));
  EXPECT_EQ(filled.Pixel(3, 3), MakeColor(9, 8, 7));
  // The bytes of a pixel are stored red first and blue last.
  EXPECT_EQ(filled.Data()[0], 9);
  EXPECT_EQ(filled.Data()[2], 7);
}

}  // namespace
}  // namespace tessellon
