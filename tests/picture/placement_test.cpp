// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing pictures of any size into the 120 x 112 box.
#include "picture/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "picture/linear_light.h"

namespace tessellon {
namespace {

const TColor kWhite = MakeColor(255, 255, 255);
const TColor kRed = MakeColor(255, 0, 0);
const TColor kGreen = MakeColor(0, 255, 0);
const TColor kBlue = MakeColor(0, 0, 255);

Bitmap Noise(int width, int height, unsigned seed) {
  Bitmap bitmap(width, height);
  std::mt19937 random(seed);
  for (std::uint8_t* p = bitmap.Data(); p != bitmap.Data() + bitmap.Stride() * height; ++p)
    *p = static_cast<std::uint8_t>(random());
  return bitmap;
}

// The smallest rectangle holding every pixel that is not `background`.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
Rect CoveredBy(const Bitmap& bitmap, TColor background) {
  int left = bitmap.Width(), top = bitmap.Height(), right = -1, bottom = -1;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.Pixel(x, y) == background) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

bool AllPixels(const Bitmap& bitmap, const Rect& rect, TColor colour) {
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      if (bitmap.Pixel(x, y) != colour) return false;
    }
  }
  return true;
}

TEST(PlacePicture, ExactSizeComesBackUnchangedInEveryPlacement) {
  const Bitmap source = Noise(120, 112, 1);
  for (const Placement placement : {Placement::Crop, Placement::Fit, Placement::Fill}) {
    const PlacementResult placed = PlacePicture(source, placement, kBlue);
    ASSERT_EQ(placed.kind, PlacementResult::Placed);
    EXPECT_EQ(placed.bitmap, source) << static_cast<int>(placement);
    EXPECT_FALSE(placed.cut);
  }
}

TEST(PlacePicture, CropKeepsTheTopLeftPartAndRefusesSmallPictures) {
  struct Case {
    int width, height;
    PlacementResult::Kind kind;
    bool cut;
  };
  const Case cases[] = {
      {119, 112, PlacementResult::TooSmall, false}, {120, 111, PlacementResult::TooSmall, false},
      {1, 1, PlacementResult::TooSmall, false},     {121, 112, PlacementResult::Placed, true},
      {120, 500, PlacementResult::Placed, true},    {640, 480, PlacementResult::Placed, true},
  };
  for (const Case& c : cases) {
    const Bitmap source = Noise(c.width, c.height, 2);
    const PlacementResult placed = PlacePicture(source, Placement::Crop);
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    ASSERT_EQ(placed.kind, c.kind) << name;
    EXPECT_EQ(placed.cut, c.cut) << name;
    if (c.kind == PlacementResult::TooSmall) {
      EXPECT_TRUE(placed.bitmap.Empty()) << name;
      continue;
    }
    Bitmap expected = source;
    expected.Resize(120, 112);
    EXPECT_EQ(placed.bitmap, expected) << name;
  }
}

TEST(PlacePicture, EmptyPicturesAreRefusedInEveryPlacement) {
  for (const Placement placement : {Placement::Crop, Placement::Fit, Placement::Fill}) {
    EXPECT_EQ(PlacePicture(Bitmap(), placement).kind, PlacementResult::TooSmall);
  }
}

TEST(PlacePicture, FitKeepsTheAspectCentredOnTheBackground) {
  struct Case {
    int width, height;
    Rect picture;
  };
  const Case cases[] = {
      {240, 112, {0, 28, 120, 56}},  // wide: bands above and below
      {100, 200, {32, 0, 56, 112}},  // tall: bands left and right
      {60, 56, {0, 0, 120, 112}},    // small, same aspect: scaled up to the whole box
      {30, 30, {4, 0, 112, 112}},    // small square: scaled up to the full height
      {1, 1, {4, 0, 112, 112}},
      {1, 5000, {59, 0, 1, 112}},  // rounds to one pixel wide, never to nothing
      {5000, 1, {0, 55, 120, 1}},
  };
  for (const Case& c : cases) {
    const PlacementResult placed =
        PlacePicture(Bitmap(c.width, c.height, kWhite), Placement::Fit, kBlue);
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    ASSERT_EQ(placed.kind, PlacementResult::Placed) << name;
    ASSERT_EQ(placed.bitmap.Width(), 120);
    ASSERT_EQ(placed.bitmap.Height(), 112);
    EXPECT_EQ(CoveredBy(placed.bitmap, kBlue), c.picture) << name;
    EXPECT_TRUE(AllPixels(placed.bitmap, c.picture, kWhite))
        << name << ": a flat picture stays flat";
  }
}

TEST(PlacePicture, FitBackgroundIsBlackUnlessChosen) {
  const PlacementResult placed = PlacePicture(Bitmap(240, 112, kWhite), Placement::Fit);
  EXPECT_EQ(placed.bitmap.Pixel(0, 0), 0u);
  EXPECT_EQ(placed.bitmap.Pixel(60, 56), kWhite);
}

TEST(PlacePicture, FillCoversTheBoxForEveryShape) {
  const std::pair<int, int> sizes[] = {{240, 112}, {100, 200}, {60, 56},  {1, 1},
                                       {1, 5000},  {5000, 1},  {333, 777}};
  for (const auto& [width, height] : sizes) {
    const PlacementResult placed =
        PlacePicture(Bitmap(width, height, kWhite), Placement::Fill, kBlue);
    ASSERT_EQ(placed.kind, PlacementResult::Placed) << width << " x " << height;
    EXPECT_TRUE(AllPixels(placed.bitmap, {0, 0, 120, 112}, kWhite)) << width << " x " << height;
  }
}

TEST(PlacePicture, FillKeepsTheCentreAndCutsTheOverflow) {
  // 240 x 112 at scale 1: columns 60..179 are kept. Red up to column 119,
  // green from 120 on: the left half of the box red, the right half green.
  Bitmap source(240, 112, kGreen);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) source.SetPixel(x, y, kRed);
  }
  const PlacementResult placed = PlacePicture(source, Placement::Fill);
  EXPECT_TRUE(AllPixels(placed.bitmap, {0, 0, 60, 112}, kRed));
  EXPECT_TRUE(AllPixels(placed.bitmap, {60, 0, 60, 112}, kGreen));
}

TEST(PlacePicture, ShrinkingAveragesInLinearLight) {
  // Black and white lines one pixel apart, halved: each box pixel is half
  // the light of white, which is sRGB 188, not the 128 of averaging codes.
  // Lines across and along, so that each pass is checked.
  for (const bool rowLines : {true, false}) {
    Bitmap lines(240, 224);
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < 240; ++x) lines.SetPixel(x, y, (rowLines ? y : x) % 2 == 0 ? kWhite : 0);
    }
    for (const Placement placement : {Placement::Fit, Placement::Fill}) {
      const PlacementResult placed = PlacePicture(lines, placement);
      EXPECT_TRUE(AllPixels(placed.bitmap, {0, 0, 120, 112}, MakeColor(188, 188, 188)))
          << rowLines << " " << static_cast<int>(placement);
    }
  }
}

TEST(PlacePicture, ShrinkingATallRampKeepsItsRowsInOrder) {
  // 3000 rows from black to white into 112: every box row is at least as
  // bright as the one above, and the ends stay near black and white.
  Bitmap ramp(100, 3000);
  for (int y = 0; y < 3000; ++y) {
    const auto v = static_cast<std::uint8_t>(y * 255 / 2999);
    for (int x = 0; x < 100; ++x) ramp.SetPixel(x, y, MakeColor(v, v, v));
  }
  const PlacementResult placed = PlacePicture(ramp, Placement::Fit);
  ASSERT_EQ(CoveredBy(placed.bitmap, 0).height, 112);
  for (int y = 1; y < 112; ++y)
    EXPECT_GE(RedOf(placed.bitmap.Pixel(60, y)), RedOf(placed.bitmap.Pixel(60, y - 1))) << y;
  EXPECT_LT(RedOf(placed.bitmap.Pixel(60, 0)), 20);
  EXPECT_GT(RedOf(placed.bitmap.Pixel(60, 111)), 240);
}

TEST(PlacePicture, EnlargingIsSmoothNotBlocky) {
  // A black-to-white step, 60 wide, doubled: the edge gets intermediate
  // tones (nearest neighbour would keep only black and white).
  Bitmap step(60, 56, kWhite);
  for (int y = 0; y < 56; ++y) {
    for (int x = 0; x < 30; ++x) step.SetPixel(x, y, 0);
  }
  const PlacementResult placed = PlacePicture(step, Placement::Fit);
  EXPECT_EQ(placed.bitmap.Pixel(0, 50), 0u);
  EXPECT_EQ(placed.bitmap.Pixel(119, 50), kWhite);
  const TColor edge = placed.bitmap.Pixel(60, 50);
  EXPECT_GT(RedOf(edge), 0);
  EXPECT_LT(RedOf(edge), 255);
}

// The scaled picture is brought back to 8 bits by rounding in the encoded
// domain: each code owns the linear values up to the one that encodes to
// code + 0.5. Checked on both sides of every one of those edges.
TEST(LinearLight, CodesRoundAtTheMidpointOfTheEncodedSteps) {
  const auto decode = [](double e) {
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
  };
  const auto& toLinear = detail::SrgbToLinearTable();
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(detail::LinearToSrgb(toLinear[static_cast<std::size_t>(code)]), code);
    if (code == 255) break;
    const double edge = decode((code + 0.5) / 255.0);
    EXPECT_EQ(detail::LinearToSrgb(static_cast<float>(edge * (1 - 1e-5))), code);
    EXPECT_EQ(detail::LinearToSrgb(static_cast<float>(edge * (1 + 1e-5))), code + 1);
  }
  EXPECT_EQ(detail::LinearToSrgb(-0.5f), 0);
  EXPECT_EQ(detail::LinearToSrgb(1.5f), 255);
}

}  // namespace
}  // namespace tessellon
