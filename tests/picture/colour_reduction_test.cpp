// SPDX-License-Identifier: GPL-3.0-or-later
// The Best colour reduction and the picture intake that chooses between
// placements and reductions.
#include "picture/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "picture/codec.h"
#include "picture/picture_intake.h"

namespace tessellon {
namespace {

// Collects the distinct colours, so its size tells whether a picture fits the 63 storable entries
// and whether black is left in it.
std::set<TColor> ColoursOf(const Bitmap& bitmap) {
  std::set<TColor> colours;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) colours.insert(bitmap.Pixel(x, y));
  }
  return colours;
}

// A photo-like picture: gradients with noise, thousands of colours.
Bitmap Photo(unsigned seed = 3) {
  // Red and green stay below 256, while blue can pass 255 near the top left corner and wrap to a
  // small value. The fixed seed lets a test call this twice and get equal pictures.
  Bitmap bitmap(120, 112);
  std::mt19937 random(seed);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      bitmap.SetPixel(x, y,
                      MakeColor(static_cast<std::uint8_t>(x * 2 + random() % 12),
                                static_cast<std::uint8_t>(y * 2 + random() % 12),
                                static_cast<std::uint8_t>(255 - x - y + random() % 12)));
    }
  }
  return bitmap;
}

// A yellow flower centre (3 x 3) on a richly textured green field inside a
// thin black border: small details a merge of neighbouring colours loses.
Bitmap FlowerOnGrass() {
  // The black fill shows as a border four pixels wide. The flower covers only 9 of 13440 pixels,
  // so a method that goes by pixel count alone would hardly notice it. Its middle is at (61, 51),
  // the pixel tested later.
  Bitmap bitmap(120, 112, 0);
  std::mt19937 random(5);
  for (int y = 4; y < 108; ++y) {
    for (int x = 4; x < 116; ++x) {
      bitmap.SetPixel(x, y,
                      MakeColor(static_cast<std::uint8_t>(random() % 100),
                                static_cast<std::uint8_t>(50 + random() % 150),
                                static_cast<std::uint8_t>(random() % 60)));
    }
  }
  for (int y = 50; y < 53; ++y) {
    for (int x = 60; x < 63; ++x) bitmap.SetPixel(x, y, MakeColor(255, 230, 0));
  }
  return bitmap;
}

// Every pixel a different colour, spread over the whole cube: 13,440 colours.
Bitmap DistinctColours() {
  Bitmap bitmap(120, 112);
  for (int i = 0; i < 120 * 112; ++i)
    bitmap.SetPixel(i % 120, i / 120, static_cast<TColor>((i * 2654435761u) >> 8) & 0xFFFFFF);
  return bitmap;
}

// Noise over gradients, the noise drawn channel by channel in a fixed order
// (the order in which function arguments are evaluated differs between
// compilers), so that every build reduces the same picture.
Bitmap NoisyGradients(unsigned seed, int noise) {
  Bitmap bitmap(120, 112);
  std::mt19937 random(seed);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      const int red = x * 2 + static_cast<int>(random() % static_cast<unsigned>(noise));
      const int green = y * 2 + static_cast<int>(random() % static_cast<unsigned>(noise));
      const int blue =
          255 - (x + y) / 2 - static_cast<int>(random() % static_cast<unsigned>(noise));
      const auto channel = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
      bitmap.SetPixel(x, y, MakeColor(channel(red), channel(green), channel(blue)));
    }
  }
  return bitmap;
}

// Smooth ramps with a sharp-edged disc: few colours per area, flat and edge weights both.
Bitmap RampsAndDisc() {
  Bitmap bitmap(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool disc = (x - 70) * (x - 70) + (y - 50) * (y - 50) < 900;
      bitmap.SetPixel(
          x, y,
          disc ? MakeColor(static_cast<std::uint8_t>(200 + y / 4), 40, 60)
               : MakeColor(static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(255 - x - y),
                           static_cast<std::uint8_t>(y * 2)));
    }
  }
  return bitmap;
}

// How far apart Best holds two colours: the squared sRGB difference, green
// counted 4 times, red 3 and blue 2; with a dither, the three alike.
std::uint32_t BestDistance(TColor a, TColor b, bool dither = false) {
  const int red = RedOf(a) - RedOf(b), green = GreenOf(a) - GreenOf(b),
            blue = BlueOf(a) - BlueOf(b);
  if (dither) return static_cast<std::uint32_t>(red * red + green * green + blue * blue);
  return static_cast<std::uint32_t>(3 * red * red + 4 * green * green + 2 * blue * blue);
}

// Sum of the absolute channel differences, a plain tolerance for the tests. It is not the measure
// by which either reduction picks colours.
int ChannelDistance(TColor a, TColor b) {
  return std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b)) +
         std::abs(BlueOf(a) - BlueOf(b));
}

TEST(ReduceColoursBest, AtMost63ColoursThatEncodeExactly) {
  for (const bool dither : {false, true}) {
    Bitmap picture = Photo();
    // Guards the test itself: with few colours in the source, the limits below would hold without
    // any reduction.
    ASSERT_GT(ColoursOf(picture).size(), 1000u);
    const PaletteTable palette = *ReduceColoursBest(picture, dither);
    const std::set<TColor> colours = ColoursOf(picture);
    // A palette has 64 entries, but entry 0 is not given to pixels, which leaves 63.
    EXPECT_LE(colours.size(), 63u) << dither;
    EXPECT_GE(colours.size(), 50u) << dither << ": the palette is used, not wasted";
    EXPECT_EQ(colours.count(0), 0u) << dither << ": black cannot be stored";
    // Scanning the reduced picture again yields the same entries in the same order, so the palette
    // can be rebuilt from the pixels alone.
    EXPECT_EQ(palette, *BuildPalette(picture));
    std::array<std::uint8_t, kPictureBlockSize> block{};
    EncodePicture(picture, palette, block);
    Bitmap decoded;
    DecodePicture(block, decoded);
    EXPECT_EQ(decoded, picture) << dither << ": stored exactly as shown";
  }
}

// Without dithering every pixel is painted with the palette colour nearest
// to it by Best's measure, whatever shortcut the search takes: pictures with
// few colours per cell, with a cell per colour, and with every colour
// different.
TEST(ReduceColoursBest, EveryPixelTakesItsNearestPaletteColour) {
  for (const Bitmap& source : {Photo(), FlowerOnGrass(), DistinctColours()}) {
    Bitmap reduced = source;
    const PaletteTable palette = *ReduceColoursBest(reduced);
    int wrong = 0;
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 120; ++x) {
        std::uint32_t nearest = UINT32_MAX;
        for (int i = 1; i < UsedPaletteCount(palette); ++i) {
          nearest = std::min(
              nearest, BestDistance(source.Pixel(x, y), palette[static_cast<std::size_t>(i)]));
        }
        wrong += BestDistance(source.Pixel(x, y), reduced.Pixel(x, y)) != nearest;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ReduceColoursBest, SameInputSameOutput) {
  for (const bool dither : {false, true}) {
    Bitmap first = Photo(), second = Photo();
    // Both the palette and the repainted pixels must agree, with dithering too, so the reduction
    // may not depend on anything that varies between two calls.
    EXPECT_EQ(ReduceColoursBest(first, dither), *ReduceColoursBest(second, dither));
    EXPECT_EQ(first, second);
  }
}

// Best's output, pixels and palette, for four pictures each reduced plainly,
// with dithering and with a kept colour, as one FNV-1a hash. Every build
// (SSE2, -march=native, WebAssembly) must give these bytes: the searches'
// vector paths and the order of every sum are fixed. A change that means to
// alter the output updates the hash with the quality figures it was judged by.
TEST(ReduceColoursBest, GivesTheSameBytesOnEveryBuild) {
  std::uint64_t hash = 14695981039346656037u;
  const auto add = [&](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211u; };
  for (const Bitmap& source :
       {NoisyGradients(3, 12), NoisyGradients(8, 40), DistinctColours(), RampsAndDisc()}) {
    for (int way = 0; way < 3; ++way) {
      Bitmap reduced = source;
      const std::optional<TColor> kept =
          way == 2 ? std::optional<TColor>(MakeColor(40, 40, 40)) : std::nullopt;
      const PaletteTable palette = *ReduceColoursBest(reduced, way == 1, kept);
      for (std::size_t i = 0; i < reduced.Stride() * 112; ++i) add(reduced.Data()[i]);
      for (const TColor entry : palette) {
        for (int shift = 0; shift < 32; shift += 8) add(static_cast<std::uint8_t>(entry >> shift));
      }
    }
  }
  EXPECT_EQ(hash, 6234341629838791233u);
}

TEST(ReduceColoursBest, FewColoursAreKeptBlackAsRedOne) {
  // One green and 60 reds (0, 4, ... 236) make 61 colours, within the limit of 63. Each pixel then
  // matches an entry exactly and dithering has no error to spread; only black moves, because it
  // cannot be stored.
  Bitmap picture(120, 112, MakeColor(10, 200, 30));
  for (int x = 0; x < 60; ++x) {
    picture.SetPixel(
        x, 0, MakeColor(static_cast<std::uint8_t>(x * 4), 0, 0));  // 60 reds, black among them
  }
  Bitmap expected = picture;
  expected.SetPixel(0, 0, MakeColor(1, 0, 0));
  for (const bool dither : {false, true}) {
    Bitmap reduced = picture;
    ReduceColoursBest(reduced, dither);
    EXPECT_EQ(reduced, expected) << dither;
  }
}

TEST(ReduceColoursBest, KeepsSmallDetailsThatClassicLoses) {
  const TColor yellow = MakeColor(255, 230, 0);
  Bitmap best = FlowerOnGrass(), classic = FlowerOnGrass();
  // The returned palette is not needed here: both calls repaint their picture in place, and the
  // checks read the pixels.
  ReduceColoursBest(best);
  ReducePalette(classic);
  EXPECT_LE(ChannelDistance(best.Pixel(61, 51), yellow), 12) << "the flower centre stays yellow";
  EXPECT_LE(ChannelDistance(best.Pixel(1, 1), 0), 12) << "the border stays black";
  // The pixel is the same black border pixel that Best must keep within 12, so the two limits show
  // the difference between the reductions on equal input.
  EXPECT_GT(ChannelDistance(classic.Pixel(1, 1), 0), 50)
      << "the merge passes turn the border green";
}

TEST(ReduceColoursBest, DitheringChangesTheOutputOnlyWhenOn) {
  Bitmap plain = Photo(), dithered = Photo();
  ReduceColoursBest(plain, false);
  ReduceColoursBest(dithered, true);
  EXPECT_NE(plain, dithered);
  Bitmap defaulted = Photo();
  ReduceColoursBest(defaulted);
  // Leaving out the argument must give the same picture as passing false.
  EXPECT_EQ(defaulted, plain) << "off by default";
}

// Smooth pictures of far more than 63 colours: a ramp of small steps and a
// hue wheel whose palette colours lie far apart. Without dithering they fall
// into bands; with it the local means (of 4 x 4 blocks) follow the picture.
TEST(ReduceColoursBest, DitheringFollowsTheMeanColourOfAGradient) {
  Bitmap ramp(120, 112), wheel(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      const auto v = static_cast<std::uint8_t>(x * 2);
      ramp.SetPixel(
          x, y, MakeColor(v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(y * 2)));
      const double hue = std::atan2(y - 56.0, x - 60.0);
      const auto channel = [&](double shift) {
        return static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::cos(hue + shift)));
      };
      wheel.SetPixel(x, y, MakeColor(channel(0), channel(2.094), channel(4.189)));
    }
  }
  const auto error = [](const Bitmap& picture, bool dither) {
    Bitmap reduced = picture;
    ReduceColoursBest(reduced, dither);
    double total = 0;
    for (int by = 0; by < 112; by += 4) {
      for (int bx = 0; bx < 120; bx += 4) {
        for (int shift = 0; shift < 24; shift += 8) {
          double sum = 0;
          for (int y = by; y < by + 4; ++y) {
            for (int x = bx; x < bx + 4; ++x) {
              sum += static_cast<int>((reduced.Pixel(x, y) >> shift) & 0xFF) -
                     static_cast<int>((picture.Pixel(x, y) >> shift) & 0xFF);
            }
          }
          total += std::fabs(sum / 16);
        }
      }
    }
    return total;
  };
  // A dither that only nudges the ramp's steps, or mixes only near colours,
  // takes off far less (0.88 and 0.84 of the plain error).
  const struct {
    const char* name;
    const Bitmap& picture;
    double most;  // of the plain error
  } cases[] = {{"ramp", ramp, 0.5}, {"wheel", wheel, 0.7}};
  for (const auto& c : cases)
    EXPECT_LT(error(c.picture, true), c.most * error(c.picture, false)) << c.name;
}

// A flat-colour panel beside a smooth two-way gradient of far more than 63
// colours: the gradient is dithered, but the panel, which the palette holds,
// stays one colour to its edge, without a stray pixel of the gradient's error.
TEST(ReduceColoursBest, DitherLeavesAFlatAreaBesideAGradientClean) {
  constexpr TColor kPanel = MakeColor(130, 155, 110);  // a colour the gradient passes
  Bitmap picture(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool panel = x >= 30 && x < 80 && y >= 20 && y < 70;
      picture.SetPixel(x, y,
                       panel ? kPanel
                             : MakeColor(static_cast<std::uint8_t>(10 + x * 2),
                                         static_cast<std::uint8_t>(250 - y * 2),
                                         static_cast<std::uint8_t>((x * 7 + y * 5) % 256)));
    }
  }
  Bitmap plain = picture, dithered = picture;
  ReduceColoursBest(plain, false);
  ReduceColoursBest(dithered, true);
  ASSERT_NE(plain, dithered) << "the gradient is dithered";
  for (int y = 20; y < 70; ++y) {
    for (int x = 30; x < 80; ++x) ASSERT_EQ(dithered.Pixel(x, y), kPanel) << "at " << x << "," << y;
  }
}

// A gradient posterized into 4 x 4 blocks of 840 colours: most block
// colours are not in the palette, yet every pixel whose 3 x 3 surroundings
// are of its own colour takes its nearest palette colour under the dither,
// which works only along the blocks' edges.
TEST(ReduceColoursBest, DitherLeavesEveryFlatPixelAtItsNearestColour) {
  Bitmap picture(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      const int bx = x / 4, by = y / 4;
      picture.SetPixel(
          x, y,
          MakeColor(static_cast<std::uint8_t>(bx * 8), static_cast<std::uint8_t>(by * 9),
                    static_cast<std::uint8_t>(255 - bx * 4 - by * 4)));
    }
  }
  Bitmap dithered = picture;
  const PaletteTable palette = *ReduceColoursBest(dithered, true);
  const int used = UsedPaletteCount(palette);
  // How far a colour is from the nearest palette colour, and from the one it got.
  const auto nearest = [&](TColor colour) {
    std::uint32_t least = UINT32_MAX;
    for (int i = 1; i < used; ++i)
      least = std::min(least, BestDistance(colour, palette[static_cast<std::size_t>(i)], true));
    return least;
  };
  int flat = 0, edgesMixed = 0;
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      bool same = true;
      for (int k = 0; k < 9; ++k) {
        const int nx = std::clamp(x + k % 3 - 1, 0, 119), ny = std::clamp(y + k / 3 - 1, 0, 111);
        same = same && picture.Pixel(nx, ny) == picture.Pixel(x, y);
      }
      const std::uint32_t got = BestDistance(picture.Pixel(x, y), dithered.Pixel(x, y), true);
      if (same) {
        ++flat;
        EXPECT_EQ(got, nearest(picture.Pixel(x, y))) << "at " << x << "," << y;
      } else {
        edgesMixed += got != nearest(picture.Pixel(x, y));
      }
    }
  }
  // The two middle columns and rows of every block, and the picture's outer ones.
  EXPECT_EQ(flat, (30 * 2 + 2) * (28 * 2 + 2));
  EXPECT_GT(edgesMixed, 0) << "the dither works along the edges";
}

TEST(ReduceColoursBest, RefusesSmallPicturesUntouched) {
  Bitmap small = Photo();
  // One column too narrow is enough for a refusal, with or without dithering, and the picture must
  // keep its size and pixels.
  small.Resize(119, 112);
  const Bitmap before = small;
  EXPECT_FALSE(ReduceColoursBest(small, false).has_value());
  EXPECT_FALSE(ReduceColoursBest(small, true).has_value());
  EXPECT_EQ(small, before);
}

TEST(ReduceColoursBest, LargerPictureIsReducedFromItsTopLeftPart) {
  // The red surround would take a palette entry if pixels outside the top left 120 x 112 were
  // counted. The final comparison also needs the large picture to be cut to that size.
  Bitmap large(200, 150, MakeColor(255, 0, 0));
  Bitmap corner = Photo();
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) large.SetPixel(x, y, corner.Pixel(x, y));
  }
  ReduceColoursBest(large);
  ReduceColoursBest(corner);
  EXPECT_EQ(large, corner);
}

TEST(ReduceColours, ClassicIsTheMergePasses) {
  Bitmap classic = Photo(), merged = Photo();
  // Dithering is requested on purpose: Classic must ignore the flag and still match ReducePalette.
  EXPECT_EQ(ReduceColours(classic, ColourReduction::Classic, true), *ReducePalette(merged));
  EXPECT_EQ(classic, merged) << "Classic has no dithering";
}

TEST(TakeInPicture, DefaultIsTheClassicCropAndReduction) {
  Bitmap source(300, 200);
  std::mt19937 random(9);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) source.SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFF));
  }
  const PictureIntake prepared = TakeInPicture(source);
  ASSERT_EQ(prepared.kind, PictureIntake::Taken);
  // A 300 x 200 source loses its right and lower parts in the default crop, and the cut flag
  // reports that to the caller.
  EXPECT_TRUE(prepared.cut);
  Bitmap expected = source;
  // ReducePalette crops and repaints its argument, so after this line expected holds the picture
  // as well as having given the palette.
  EXPECT_EQ(prepared.palette, *ReducePalette(expected));
  EXPECT_EQ(prepared.picture, expected);
}

TEST(TakeInPicture, EveryPlacementAndReductionGivesAStorablePicture) {
  // The sources are extreme in size or shape. Scaled to 112 lines, the 1 x 5000 strip would be
  // about 0.02 pixels wide, yet a full 120 x 112 picture must come out.
  const Bitmap sources[] = {Bitmap(1, 1, MakeColor(9, 9, 9)), Photo(),
                            Bitmap(1, 5000, MakeColor(200, 10, 10)),
                            Bitmap(5000, 1, MakeColor(10, 10, 200))};
  for (const Bitmap& source : sources) {
    for (const Placement placement : {Placement::Fit, Placement::Fill}) {
      for (const ColourReduction reduction : {ColourReduction::Classic, ColourReduction::Best}) {
        const PictureIntake prepared =
            TakeInPicture(source, {placement, MakeColor(0, 0, 80), reduction, true});
        ASSERT_EQ(prepared.kind, PictureIntake::Taken);
        // The flag stays false for Fill as well as Fit.
        EXPECT_FALSE(prepared.cut);
        ASSERT_EQ(prepared.picture.Width(), 120);
        ASSERT_EQ(prepared.picture.Height(), 112);
        EXPECT_LE(ColoursOf(prepared.picture).size(), 63u);
        std::array<std::uint8_t, kPictureBlockSize> block{};
        EncodePicture(prepared.picture, prepared.palette, block);
        Bitmap decoded;
        DecodePicture(block, decoded);
        EXPECT_EQ(decoded, prepared.picture) << "stored exactly as shown";
      }
    }
  }
}

// A wide photograph fitted into the box gets bands above and below. Merged
// like any other colour, a black band would fold into the photograph's dark
// colours (a dark green); the band keeps its colour exactly with either
// reduction, also with dithering, while the photograph's own pixels are
// reduced as usual.
TEST(TakeInPicture, FitMarginsKeepTheirColourWithEitherReduction) {
  // Fitting 480 x 224 into 120 x 112 divides both sides by 4, which leaves 56 lines of picture and
  // 56 lines for the two bands.
  Bitmap wide(480, 224);
  std::mt19937 random(11);
  for (int y = 0; y < 224; ++y) {
    for (int x = 0; x < 480; ++x) {
      // Dark foliage: greens near black, and brighter sky above.
      const int r = static_cast<int>(random() % 24);
      wide.SetPixel(x, y,
                    y < 80 ? MakeColor(static_cast<std::uint8_t>(120 + x / 8), 160,
                                       static_cast<std::uint8_t>(200 + r))
                           : MakeColor(static_cast<std::uint8_t>(4 + r / 2),
                                       static_cast<std::uint8_t>(12 + r / 2 + x / 40),
                                       static_cast<std::uint8_t>(3 + r / 4)));
    }
  }
  // Black cannot be stored and becomes red 1, near white is far from the photograph's colours, and
  // (20, 30, 15) lies close to the foliage, where merging is most tempting.
  for (const TColor background : {TColor{0}, MakeColor(250, 250, 250), MakeColor(20, 30, 15)}) {
    const TColor stored = background == 0 ? MakeColor(1, 0, 0) : background;
    for (const ColourReduction reduction : {ColourReduction::Classic, ColourReduction::Best}) {
      for (const bool dither : {false, true}) {
        const PictureIntake taken =
            TakeInPicture(wide, {Placement::Fit, background, reduction, dither});
        ASSERT_TRUE(taken.Ok());
        for (const auto& [x, y] : {std::pair{0, 0}, {119, 0}, {0, 111}, {119, 111}, {60, 2}}) {
          EXPECT_EQ(taken.picture.Pixel(x, y), stored)
              << "background " << background << ", reduction " << static_cast<int>(reduction)
              << ", dither " << dither << ", at " << x << "," << y;
        }
        std::array<std::uint8_t, kPictureBlockSize> block{};
        EncodePicture(taken.picture, taken.palette, block);
        Bitmap decoded;
        DecodePicture(block, decoded);
        EXPECT_EQ(decoded, taken.picture);
      }
    }
  }
  // Crop keeps Classic exactly the merge passes.
  Bitmap cropped = wide;
  // No band exists with a crop, so no colour needs protecting and the palette must equal that of
  // the plain merge passes.
  EXPECT_EQ(TakeInPicture(wide).palette, *ReducePalette(cropped));
}

TEST(TakeInPicture, CropOfASmallPictureIsRefused) {
  // Cropping never enlarges, so 100 x 100 is refused and the result holds no picture, while Fit
  // and Fill above accept even 1 x 1.
  const PictureIntake prepared = TakeInPicture(Bitmap(100, 100, MakeColor(1, 2, 3)));
  EXPECT_EQ(prepared.kind, PictureIntake::TooSmall);
  EXPECT_TRUE(prepared.picture.Empty());
}

}  // namespace
}  // namespace tessellon
