// SPDX-License-Identifier: GPL-3.0-or-later
// Picture quality of the colour reductions, and the speed of Best against
// Classic. Three sets of pictures: photographs (from Debian's
// libjxl-testdata, libsdl2-image-tests and mate-backgrounds; a missing file
// is skipped with a note), drawings and box art (icons, logos, pixel art and
// box-art style pictures drawn by code), and smooth gradients drawn by code
// (colour wheels, skies, vignettes). Each is placed with Fill and with Fit
// as the editor places it and reduced as the editor reduces it (Fit's margin
// kept), then scored as a picture block stores it: black as red 1, whoever
// made the picture. BM_Race sets Best against pngquant at its default and at
// its strongest (--speed 1, with and without its dither) and prints each
// goal's figure per set (with DUMP_DIR set, it also writes each picture's
// sheet there: placed, Best, Best + dither, pngquant --speed 1 with its
// dither, three times enlarged). Speed: reduce + encode, Best against Classic.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "distinct_colour_picture.h"
#include "picture/codec.h"
#include "picture/colour_reduction.h"
#include "picture/placement.h"
#include "picture_io/picture_file.h"

namespace {

using namespace tessellon;

// The order matters: NamedPictures takes these files first and in list order, and AddPlaced puts
// Fill before Fit, so the first path that exists and can be read, placed with Fill, becomes
// picture 0 of BM_BestAgainstClassic. BM_JpegAgainstLossless walks the same list.
constexpr const char* kPhotographs[] = {
    "/usr/share/libjxl-testdata/external/raw.pixls/DJI-FC6310-16bit_srgb8_v4_krita.png",
    "/usr/share/libjxl-testdata/external/raw.pixls/Google-Pixel2XL-16bit_srgb8_v4_krita.png",
    "/usr/share/libjxl-testdata/external/raw.pixls/HUAWEI-EVA-L09-16bit_srgb8_dt.png",
    "/usr/share/libjxl-testdata/external/raw.pixls/Nikon-D300-12bit_srgb8_dt.png",
    "/usr/share/libjxl-testdata/external/raw.pixls/Sony-DSC-RX1RM2-14bit_srgb8_v4_krita.png",
    "/usr/share/libjxl-testdata/external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/500px/tmshre_riaphotographs_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/Nikon-D3-14bit_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/a2d1un_nkitzmiller_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/l1qnb5_nkitzmiller_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/phu1or_alfann24_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/q3a0b3_d17ws_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/ra0ed45_alfann24_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/t0gho7_orlaustral_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/64px/vgqcws_vin_srgb8.png",
    "/usr/share/libjxl-testdata/jxl/flower/flower.png",
    "/usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg",
    "/usr/share/libjxl-testdata/jxl/hdr_room.png",
    "/usr/share/backgrounds/mate/nature/Aqua.jpg",
    "/usr/share/backgrounds/mate/nature/Blinds.jpg",
    "/usr/share/backgrounds/mate/nature/Dune.jpg",
    "/usr/share/backgrounds/mate/nature/FreshFlower.jpg",
    "/usr/share/backgrounds/mate/nature/Garden.jpg",
    "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg",
    "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
    "/usr/share/backgrounds/mate/nature/RainDrops.jpg",
    "/usr/share/backgrounds/mate/nature/Storm.jpg",
    "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
    "/usr/share/backgrounds/mate/nature/Wood.jpg",
    "/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
    "/usr/share/backgrounds/mate/abstract/Elephants.jpg",
};

// Icons with soft shading, small logos of 133 and 198 colours, pixel art of
// 501 colours, a small pattern, a 64-colour GIF and a 24-colour palette.
constexpr const char* kDrawings[] = {
    "/usr/share/icons/Adwaita/512x512/places/folder-pictures.png",
    "/usr/share/icons/Adwaita/512x512/mimetypes/image-x-generic.png",
    "/usr/share/icons/Adwaita/512x512/places/user-home.png",
    "/usr/share/pixmaps/chromium.png",
    "/usr/share/pixmaps/debian-logo.png",
    "/usr/libexec/installed-tests/SDL2_image/sample.png",
    "/usr/libexec/installed-tests/SDL2_image/sample.jpg",
    "/usr/share/libjxl-testdata/jxl/traffic_light.gif",
    "/usr/libexec/installed-tests/SDL2_image/palette.bmp",
};

// ---- Box-art style pictures drawn by code

void FillRect(Bitmap& bitmap, int x0, int y0, int x1, int y1, TColor colour) {
  // x1 and y1 are exclusive, and both loops are clipped to the bitmap, so a caller may pass a
  // rectangle that runs over an edge. The last silhouette of the sunset does: it spans x 630 to
  // 670 in a picture 640 wide.
  for (int y = std::max(0, y0); y < std::min(bitmap.Height(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(bitmap.Width(), x1); ++x)
      bitmap.SetPixel(x, y, colour);
  }
}

// The centre pixel counts, so a disc of radius r is 2r + 1 pixels across: radius 4 gives 9.
void FillDisc(Bitmap& bitmap, int cx, int cy, int r, TColor colour) {
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) {
      // The bounds are tested for each pixel before SetPixel, because the lights of the night
      // scene get random centres and can hang over an edge.
      if (x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height() &&
          (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
        bitmap.SetPixel(x, y, colour);
      }
    }
  }
}

// Drops the fraction, so 199.6 becomes 199, where Round8 gives 200. The clamp is needed because
// noise can push a value below 0 or above 255, and converting an out-of-range double to a byte is
// undefined.
std::uint8_t Clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A title of letter-like strokes: outlined bars and crossbars.
void DrawTitle(Bitmap& bitmap, int left, int top, int height, TColor fill, TColor outline,
               int letters) {
  // Whole-number division sets the proportions: height 60 gives strokes of 10 and a width of 40.
  // The letters then start 60 apart, which leaves 20 pixels between them, 4 of those taken by the
  // two outlines.
  const int stroke = std::max(2, height / 6), width = height * 2 / 3;
  for (int i = 0; i < letters; ++i) {
    const int x = left + i * (width + stroke * 2);
    // The shapes repeat every four letters: 0 and 2 have both side bars, a top and a crossbar, 1
    // has the side bars alone, and 3 has the left bar and the top.
    const int shape = i % 4;
    // The outline pass paints every stroke of the letter 2 pixels larger on each side, then the
    // fill pass covers the middle. In the other order the outline would hide the fill, and
    // outlining stroke by stroke would cut lines through the joints.
    for (const int grow : {2, 0}) {
      const TColor colour = grow > 0 ? outline : fill;
      const auto paint = [&](int x0, int y0, int x1, int y1) {
        FillRect(bitmap, x0 - grow, y0 - grow, x1 + grow, y1 + grow, colour);
      };
      paint(x, top, x + stroke, top + height);
      if (shape != 1) paint(x, top, x + width, top + stroke);
      if (shape == 0 || shape == 2)
        paint(x, top + height / 2, x + width, top + height / 2 + stroke);
      if (shape != 3) paint(x + width - stroke, top, x + width, top + height);
    }
  }
}

// All these pictures draw on one generator with a fixed seed, in sequence. A picture or noise call
// added in the middle shifts the random numbers of the pictures after it, so their scores can no
// longer be compared with earlier runs.
std::vector<Bitmap> DrawnPictures() {
  std::vector<Bitmap> pictures;
  std::mt19937 random(7);
  // Gives a whole number from -amplitude to +amplitude: for 3, the remainder 0..6 less 3. The cast
  // comes before the subtraction because the generator's result is unsigned and would wrap below
  // zero.
  const auto noise = [&](int amplitude) {
    return static_cast<int>(random() % (2 * amplitude + 1)) - amplitude;
  };
  {  // sky gradient, mountains, a title
    Bitmap b(360, 500);
    for (int y = 0; y < 500; ++y) {
      for (int x = 0; x < 360; ++x) {
        const double t = y / 500.0;
        b.SetPixel(x, y,
                   MakeColor(Clamp8(40 + 180 * t + noise(3)), Clamp8(90 + 100 * t + noise(3)),
                             Clamp8(200 - 60 * t + noise(3))));
      }
    }
    for (int x = 0; x < 360; ++x) {
      // The two waves add at most 65 either way, so the ridge stays between rows 265 and 395, well
      // inside the picture, and the loop below can start at it without a bounds test.
      const int ridge = 330 + static_cast<int>(40 * std::sin(x / 30.0) + 25 * std::sin(x / 11.0));
      for (int y = ridge; y < 500; ++y)
        b.SetPixel(x, y, MakeColor(Clamp8(30 + (y - ridge) / 3), Clamp8(70 + (y - ridge) / 4), 40));
    }
    DrawTitle(b, 30, 40, 60, MakeColor(255, 220, 40), 0, 5);
    pictures.push_back(std::move(b));
  }
  {  // yellow flower centres on a textured green field with a black border
    // The bitmap starts out black and the loops leave 12 pixels untouched on each side. That frame
    // is true black, the one colour AsStored has to change before scoring.
    Bitmap b(480, 440, 0);
    for (int y = 12; y < 428; ++y) {
      for (int x = 12; x < 468; ++x)
        b.SetPixel(x, y,
                   MakeColor(Clamp8(40 + noise(12)), Clamp8(140 + y / 8 + noise(15)),
                             Clamp8(50 + noise(10))));
    }
    // Nine small discs in a 3 x 3 grid, with columns at x 60, 220 and 380 and rows at y 70, 210
    // and 350. They cover few pixels, so a reduction that goes by pixel counts alone can easily
    // lose their yellow.
    for (int i = 0; i < 9; ++i)
      FillDisc(b, 60 + (i % 3) * 160, 70 + (i / 3) * 140, 6, MakeColor(255, 230, 0));
    pictures.push_back(std::move(b));
  }
  {  // sunset with black silhouettes
    Bitmap b(640, 360);
    for (int y = 0; y < 360; ++y) {
      for (int x = 0; x < 640; ++x) {
        const double t = y / 360.0;
        b.SetPixel(x, y,
                   MakeColor(Clamp8(250 - 90 * t), Clamp8(150 - 120 * t + 20 * std::sin(x / 50.0)),
                             Clamp8(60 + 120 * t)));
      }
    }
    FillDisc(b, 420, 220, 60, MakeColor(255, 240, 170));
    // The remainder varies the heights without using random numbers: x = 0 gives a top edge at
    // 260, x = 70 gives 2590 % 90 = 70 and so a top edge at 190.
    for (int x = 0; x < 640; x += 70) FillRect(b, x, 260 - (x * 37) % 90, x + 40, 360, 0);
    pictures.push_back(std::move(b));
  }
  {  // flat logo blocks, diagonal stripes and a title
    Bitmap b(400, 560, MakeColor(20, 20, 120));
    for (int y = 0; y < 560; ++y) {
      for (int x = 0; x < 400; ++x) {
        // x + y is constant along a diagonal, so each run of 24 sums is one stripe: 0 to 23 is
        // painted lighter, 24 to 47 keeps the background, and so on.
        if ((x + y) / 24 % 2 == 0) b.SetPixel(x, y, MakeColor(30, 30, 150));
      }
    }
    // Painted from back to front: the white panel leaves a red frame 20 pixels wide, and the title
    // goes on last.
    FillRect(b, 40, 360, 360, 520, MakeColor(230, 30, 30));
    FillRect(b, 60, 380, 340, 500, MakeColor(250, 250, 250));
    DrawTitle(b, 80, 410, 60, MakeColor(20, 20, 20), MakeColor(230, 30, 30), 4);
    DrawTitle(b, 40, 60, 90, MakeColor(255, 255, 255), MakeColor(0, 160, 255), 4);
    pictures.push_back(std::move(b));
  }
  {  // a hue sweep with soft noise
    Bitmap b(500, 500);
    for (int y = 0; y < 500; ++y) {
      for (int x = 0; x < 500; ++x) {
        // h makes one full turn across the width. The shifts of 2.1 radians, about a third of a
        // turn, make red, green and blue peak at different places, while v brightens the rows from
        // 0.35 at the top to nearly 1 at the bottom.
        const double h = x / 500.0 * 2 * std::numbers::pi, v = 0.35 + 0.65 * y / 500.0;
        b.SetPixel(x, y,
                   MakeColor(Clamp8(v * (128 + 127 * std::cos(h)) + noise(4)),
                             Clamp8(v * (128 + 127 * std::cos(h - 2.1)) + noise(4)),
                             Clamp8(v * (128 + 127 * std::cos(h + 2.1)) + noise(4))));
      }
    }
    pictures.push_back(std::move(b));
  }
  {  // a night scene with small bright lights
    Bitmap b(600, 400);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 600; ++x)
        b.SetPixel(x, y,
                   MakeColor(Clamp8(10 + y / 20 + noise(3)), Clamp8(12 + y / 25 + noise(3)),
                             Clamp8(40 + y / 12 + noise(3))));
    }
    const TColor lights[] = {MakeColor(255, 255, 200), MakeColor(255, 80, 40),
                             MakeColor(80, 255, 120), MakeColor(120, 180, 255)};
    // Forty lights, ten of each colour, later ones painting over earlier ones where they overlap.
    for (int i = 0; i < 40; ++i)
      FillDisc(b, static_cast<int>(random() % 600), static_cast<int>(random() % 400), 4,
               lights[i % 4]);
    pictures.push_back(std::move(b));
  }
  {  // metallic radial gradient with a red emblem
    Bitmap b(450, 600);
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 450; ++x) {
        // 375 is the distance from the centre to a corner (a 225, 300, 375 triangle), so r runs
        // from 0 in the middle to 1 in the corners. The sine below lays a little under five rings
        // over the falling brightness.
        const double r = std::hypot(x - 225.0, y - 300.0) / 375.0;
        const double v = 220 - 170 * r + 25 * std::sin(r * 30);
        b.SetPixel(x, y, MakeColor(Clamp8(v), Clamp8(v + 5), Clamp8(v + 15)));
      }
    }
    FillDisc(b, 225, 300, 90, MakeColor(200, 0, 20));
    FillDisc(b, 225, 300, 60, MakeColor(255, 210, 0));
    DrawTitle(b, 60, 480, 70, MakeColor(255, 255, 255), MakeColor(0, 0, 0), 4);
    pictures.push_back(std::move(b));
  }
  {  // a character: skin gradient, hair, eyes, on a cyan field
    Bitmap b(420, 420, MakeColor(0, 190, 210));
    for (int y = 0; y < 420; ++y) {
      for (int x = 0; x < 420; ++x) {
        // The face shades outward from the centre: (250, 200, 160) in the middle falls to about
        // (200, 140, 85) at the edge, where d nears 150. Pixels farther out keep the cyan field.
        const double d = std::hypot(x - 210.0, y - 230.0);
        if (d < 150)
          b.SetPixel(x, y,
                     MakeColor(Clamp8(250 - d / 3), Clamp8(200 - d / 2.5), Clamp8(160 - d / 2)));
      }
    }
    // The features go on after the face because each covers part of what is already there: the
    // hair hides the top of the face, and each iris lies on its white, two pixels lower.
    FillRect(b, 70, 60, 350, 130, MakeColor(120, 60, 20));
    FillDisc(b, 160, 220, 18, MakeColor(255, 255, 255));
    FillDisc(b, 260, 220, 18, MakeColor(255, 255, 255));
    FillDisc(b, 160, 222, 9, MakeColor(20, 90, 200));
    FillDisc(b, 260, 222, 9, MakeColor(20, 90, 200));
    FillRect(b, 170, 300, 250, 312, MakeColor(180, 20, 40));
    pictures.push_back(std::move(b));
  }
  return pictures;
}

// ---- Smooth gradients drawn by code, where a reduction's bands show most.

std::uint8_t Round8(double v) {
  // Rounds to the nearest value so that a slow gradient changes at the right pixel. Clamping first
  // keeps the rounded result within a byte.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Channels on the 0 to 255 scale but not held to it: the sums in "glows" go above 255, and only
// Round8 in Drawn brings them back.
struct Colour {
  double r, g, b;
};

// t = 0 gives x and t = 1 gives y. t is not clamped, so a caller whose t can go well past 1 has to
// limit it, or the result runs on beyond y.
Colour Mix(const Colour& x, const Colour& y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t};
}

// Calls shade with both coordinates running from 0 to 1, ends included, whatever the picture's
// shape. The division by width - 1 and height - 1 needs both sizes to be at least 2.
template <typename Shade>
Bitmap Drawn(int width, int height, Shade shade) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = shade(x / (width - 1.0), y / (height - 1.0));
      b.SetPixel(x, y, MakeColor(Round8(c.r), Round8(c.g), Round8(c.b)));
    }
  }
  return b;
}

// A colour of hue h (0..1 around the wheel), saturation s and value v.
Colour Hsv(double h, double s, double v) {
  // The offsets shift one ramp shape for red, green and blue. With h = 0, red has t = 5, so min(5,
  // -1) clamps to 0 and red stays full, while green (t = 3) and blue (t = 1) clamp to 1 and drop
  // to v * (1 - s): pure red when s is 1.
  const double k[3] = {5, 3, 1};
  double c[3];
  for (int i = 0; i < 3; ++i) {
    // h must not be negative, since fmod would then give a negative t. h = 1 wraps round to the
    // same colour as h = 0, so the wheel closes without a seam.
    const double t = std::fmod(k[i] + h * 6, 6.0);
    c[i] = 255 * v * (1 - s * std::clamp(std::min(t, 4 - t), 0.0, 1.0));
  }
  return {c[0], c[1], c[2]};
}

// Each picture depends on position alone, with no noise, so a band or speckle in the result comes
// from the reduction. The names appear in the printed tables.
std::vector<std::pair<std::string, Bitmap>> GradientPictures() {
  constexpr double kPi = std::numbers::pi;
  std::vector<std::pair<std::string, Bitmap>> pictures;
  pictures.emplace_back("colour wheel", Drawn(480, 448, [&](double x, double y) {
                          // The height-to-width factor keeps the wheel round in a picture that is
                          // not square. It is worked out from left to right in doubles; written as
                          // (448 / 480) it would be whole-number division and give 0.
                          const double dx = x - 0.5, dy = (y - 0.5) * 448 / 480;
                          // atan2 gives -pi to pi, so the division and the added 0.5 bring the hue
                          // into the 0 to 1 that Hsv needs.
                          const double h = std::atan2(dy, dx) / (2 * kPi) + 0.5;
                          return Hsv(h, std::min(1.0, std::hypot(dx, dy) * 2.2), 1.0);
                        }));
  pictures.emplace_back("dark colour wheel", Drawn(512, 384, [&](double x, double y) {
                          const double dx = x - 0.5, dy = (y - 0.5) * 384 / 512;
                          const double r = std::hypot(dx, dy) * 2;
                          // In the corners r is 1.25, where 1 - 0.7 * r would be 0.125. The clamp
                          // stops at 0.15, so the hue still shows there.
                          return Hsv(std::atan2(dy, dx) / (2 * kPi) + 0.5, 0.8,
                                     std::clamp(1 - r * 0.7, 0.15, 1.0));
                        }));
  pictures.emplace_back("day sky", Drawn(640, 360, [&](double x, double y) {
                          const Colour top{28, 78, 168}, horizon{196, 218, 238};
                          const Colour sky = Mix(top, horizon, std::pow(y, 1.4));
                          // A round glow centred at (0.75, 0.2) in unit coordinates. Its weight is
                          // 1 at the centre and fades smoothly, and the factor 0.7 below keeps
                          // even the brightest point from covering the sky completely.
                          const double glow =
                              std::exp(-(std::pow((x - 0.75) * 3, 2) + std::pow((y - 0.2) * 3, 2)));
                          return Mix(sky, Colour{255, 250, 228}, 0.7 * glow);
                        }));
  pictures.emplace_back(
      "sunset sky", Drawn(360, 480, [&](double x, double y) {
        const Colour high{46, 30, 92}, middle{196, 84, 112}, low{252, 186, 92};
        // Both halves give exactly the middle colour at y = 0.6, so the sky changes direction
        // there without a step.
        const Colour sky = y < 0.6 ? Mix(high, middle, y / 0.6) : Mix(middle, low, (y - 0.6) / 0.4);
        const double sun = std::exp(-(std::pow((x - 0.4) * 4, 2) + std::pow((y - 0.92) * 4, 2)));
        return Mix(sky, Colour{255, 240, 200}, sun);
      }));
  pictures.emplace_back("night sky", Drawn(480, 448, [&](double, double y) {
                          return Mix(Colour{4, 6, 24}, Colour{30, 52, 96}, y * y);
                        }));
  pictures.emplace_back("warm vignette", Drawn(600, 400, [&](double x, double y) {
                          // 0.7071 is the distance from the centre of the unit square to a corner,
                          // so r reaches 1 in all four corners. The distance is taken in unit
                          // coordinates, which makes the vignette an ellipse in this 600 x 400
                          // picture.
                          const double r = std::hypot(x - 0.5, y - 0.5) / 0.7071;
                          return Mix(Colour{236, 204, 150}, Colour{60, 34, 20}, std::pow(r, 1.8));
                        }));
  pictures.emplace_back(
      "grey vignette", Drawn(400, 560, [&](double x, double y) {
        // The centre is off the middle, so the farthest corner has r of about 0.814 / 0.75 =
        // 1.085. Without the min below, Mix would go past its dark end there.
        const double r = std::hypot(x - 0.45, y - 0.4) / 0.75;
        return Mix(Colour{212, 214, 216}, Colour{18, 18, 22}, std::min(1.0, r * r));
      }));
  pictures.emplace_back("two-colour ramp", Drawn(480, 448, [&](double x, double y) {
                          return Mix(Colour{0, 150, 160}, Colour{200, 40, 130}, (x + y) / 2);
                        }));
  pictures.emplace_back("glows", Drawn(640, 400, [&](double x, double y) {
                          Colour c{20, 24, 40};
                          const struct {
                            double x, y, size;
                            Colour colour;
                          } glows[] = {{0.25, 0.3, 0.25, {255, 90, 60}},
                                       {0.7, 0.35, 0.3, {60, 200, 255}},
                                       {0.5, 0.8, 0.28, {130, 255, 110}}};
                          for (const auto& g : glows) {
                            // The weight is 1 at the glow's centre and about 0.37 at a distance of
                            // `size`, so `size` sets the softness and is not a hard edge.
                            const double w = std::exp(
                                -(std::pow(x - g.x, 2) + std::pow(y - g.y, 2)) / (g.size * g.size));
                            // The light is added, not mixed, so overlapping glows brighten each
                            // other as real lights do.
                            c = {c.r + g.colour.r * w, c.g + g.colour.g * w, c.b + g.colour.b * w};
                          }
                          return c;
                        }));
  return pictures;
}

// ---- The sets, each picture placed with Fill and with Fit as the editor
// places it (on black, Fit's margin kept exactly).

enum class PictureSet { Photographs, Drawings, Gradients };
// Indexed by the value of PictureSet, so the names must stay in that enum's order. BM_Race also
// counts on three sets and treats number 2 as the gradients.
constexpr const char* kSetNames[] = {"photographs", "drawings and box art", "gradients"};
// The order is relied on in two places: AddPlaced adds Fill before Fit, and BM_Race uses index 0
// for Fill and 1 for Fit in its totals.
constexpr Placement kPlacements[] = {Placement::Fill, Placement::Fit};

// The name is for display and need not be unique: every source appears once per placement, and
// sample.png and sample.jpg share a stem. BM_Race therefore names its files by index.
struct NamedPicture {
  std::string name;
  PictureSet set;
  Placement placement;
  Bitmap placed;
  bool margin = false;  // Fit left part of the box black
};

const char* PlacementName(Placement placement) {
  return placement == Placement::Fill ? "Fill" : "Fit";
}

void AddPlaced(std::vector<NamedPicture>& pictures, const std::string& name, PictureSet set,
               const Bitmap& source) {
  for (const Placement placement : kPlacements) {
    PlacementResult placed = PlacePicture(source, placement);
    // Only the bitmap is moved out of the result; the margin flag beside it is still valid when it
    // is read.
    pictures.push_back({name, set, placement, std::move(placed.bitmap), placed.margin});
  }
}

// Every picture of the three sets, placed both ways; pictures from files first.
const std::vector<NamedPicture>& NamedPictures() {
  // Built once, on the first call, and kept until the program ends. The references handed out stay
  // valid, and every benchmark sees the same pictures in the same order.
  static const std::vector<NamedPicture> pictures = [] {
    std::vector<NamedPicture> placed;
    int missing = 0;
    // A generic lambda, because the two lists are arrays of different lengths and so of different
    // types.
    const auto fromFiles = [&](const auto& paths, PictureSet set) {
      for (const char* path : paths) {
        // A missing file is only counted, for one note at the end, while a file that exists but
        // cannot be read gets a note of its own. Neither stops the run, so the means can cover
        // different pictures on different machines.
        if (!std::filesystem::exists(path)) {
          ++missing;
          continue;
        }
        const PictureLoadResult read = LoadPictureFile(path);
        if (read.kind != PictureLoadResult::Ok) {
          std::fprintf(stderr, "note: %s not read: %s\n", path, read.reason.c_str());
          continue;
        }
        // The stem is cut to 22 characters, the width of the name column in the tables.
        AddPlaced(placed, std::filesystem::path(path).stem().string().substr(0, 22), set,
                  read.bitmap);
      }
    };
    fromFiles(kPhotographs, PictureSet::Photographs);
    fromFiles(kDrawings, PictureSet::Drawings);
    if (missing > 0) {
      std::fprintf(stderr,
                   "note: %d picture files missing (install libjxl-testdata, libsdl2-image-tests, "
                   "mate-backgrounds, adwaita-icon-theme, chromium); skipped\n",
                   missing);
    }
    int drawn = 0;
    for (const Bitmap& picture : DrawnPictures())
      AddPlaced(placed, "box art " + std::to_string(++drawn), PictureSet::Drawings, picture);
    for (const auto& [name, picture] : GradientPictures())
      AddPlaced(placed, name, PictureSet::Gradients, picture);
    // The notes go to stderr, which keeps them apart from the result tables on stdout.
    std::fprintf(stderr, "note: %zu placed pictures\n", placed.size());
    return placed;
  }();
  return pictures;
}

const std::vector<Bitmap>& PlacedPictures() {
  // Copies the bitmaps out in the same order for the speed benchmark, which needs neither names
  // nor margins. The list is never empty, because the pictures drawn by code are added even when
  // every file is missing.
  static const std::vector<Bitmap> pictures = [] {
    std::vector<Bitmap> placed;
    for (const NamedPicture& picture : NamedPictures()) placed.push_back(picture.placed);
    return placed;
  }();
  return pictures;
}

// A picture as a picture block stores it: black, which an entry cannot
// hold, as red 1.
Bitmap AsStored(Bitmap picture) {
  // Works on its own copy, so the caller's picture keeps its black.
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      if (picture.Pixel(x, y) == 0) picture.SetPixel(x, y, 1);
    }
  }
  return picture;
}

// The editor's reduction as the picture intake runs it: Fit's margin kept.
void ReduceAsEditor(Bitmap& picture, ColourReduction reduction, bool dither, bool margin) {
  ReduceColours(picture, reduction, dither, margin ? std::optional<TColor>(0) : std::nullopt);
}

// ---- The baseline: Heckbert's median cut in RGB (the box with the most
// pixels is halved at the median of its longest side), then Lloyd's k-means
// in RGB, pixels mapped to the nearest colour.

struct Rgb {
  // Floats, because the palette colours are means and stay fractional between the k-means rounds.
  float r, g, b;
};

// The squared distance: leaving out the root does not change which colour is nearest.
float RgbDistance(const Rgb& x, const Rgb& y) {
  return (x.r - y.r) * (x.r - y.r) + (x.g - y.g) * (x.g - y.g) + (x.b - y.b) * (x.b - y.b);
}

// Changes the bitmap in place and expects the placed size, since its loops run over kPictureWidth
// by kPictureHeight. It yields at most 63 colours, the number pngquant is given in BM_Race.
void MedianCutKMeans(Bitmap& bitmap) {
  std::vector<Rgb> pixels;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const TColor c = bitmap.Pixel(x, y);
      pixels.push_back({static_cast<float>(RedOf(c)), static_cast<float>(GreenOf(c)),
                        static_cast<float>(BlueOf(c))});
    }
  }
  struct Range {
    std::size_t begin, end;
  };
  // Each box is a half-open range of `pixels`, and together the boxes cover it exactly once. A
  // split reorders pixels only within its own range, so the other boxes stay valid, but the pixels
  // lose their places in the picture.
  std::vector<Range> boxes{{0, pixels.size()}};
  while (boxes.size() < 63) {
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin > boxes[chosen].end - boxes[chosen].begin) chosen = i;
    }
    Range box = boxes[chosen];
    // The chosen box is the largest, so if it holds a single pixel nothing is left to split. A box
    // of two or more gives at least one pixel to each half, so no mean below divides by zero.
    if (box.end - box.begin < 2) break;
    Rgb low{255, 255, 255}, high{0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
      low = {std::min(low.r, pixels[i].r), std::min(low.g, pixels[i].g),
             std::min(low.b, pixels[i].b)};
      high = {std::max(high.r, pixels[i].r), std::max(high.g, pixels[i].g),
              std::max(high.b, pixels[i].b)};
    }
    const float spans[3] = {high.r - low.r, high.g - low.g, high.b - low.b};
    // max_element returns the first of equal spans, so ties go to red, then green.
    const int axis = static_cast<int>(std::max_element(spans, spans + 3) - spans);
    const auto value = [axis](const Rgb& p) { return axis == 0 ? p.r : axis == 1 ? p.g : p.b; };
    const std::size_t middle = box.begin + (box.end - box.begin) / 2;
    // Only the middle position has to be right, so this partitions instead of sorting. Pixels
    // equal to the median may land on either side, so even a box of one colour can be split,
    // giving two equal palette colours.
    std::nth_element(pixels.begin() + static_cast<std::ptrdiff_t>(box.begin),
                     pixels.begin() + static_cast<std::ptrdiff_t>(middle),
                     pixels.begin() + static_cast<std::ptrdiff_t>(box.end),
                     [&](const Rgb& a, const Rgb& b) { return value(a) < value(b); });
    boxes[chosen] = {box.begin, middle};
    boxes.push_back({middle, box.end});
  }
  std::vector<Rgb> palette;
  for (const Range& box : boxes) {
    Rgb sum{0, 0, 0};
    // The float sums are exact here: 13,440 pixels of at most 255 add up to 3,427,200, below the
    // 2^24 up to which a float holds every whole number.
    for (std::size_t i = box.begin; i < box.end; ++i)
      sum = {sum.r + pixels[i].r, sum.g + pixels[i].g, sum.b + pixels[i].b};
    const float n = static_cast<float>(box.end - box.begin);
    palette.push_back({sum.r / n, sum.g / n, sum.b / n});
  }
  // The strict comparison keeps the lowest index on a tie, so of two equal palette colours the
  // second gets no pixels.
  const auto nearest = [&](const Rgb& p) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < palette.size(); ++k) {
      if (RgbDistance(p, palette[k]) < RgbDistance(p, palette[best])) best = k;
    }
    return best;
  };
  // A fixed ten rounds with no test for convergence. Each round assigns every pixel to the palette
  // as it stood at the round's start, and moves the colours only afterwards.
  for (int round = 0; round < 10; ++round) {
    std::vector<Rgb> sums(palette.size(), Rgb{0, 0, 0});
    std::vector<int> counts(palette.size(), 0);
    for (const Rgb& p : pixels) {
      const std::size_t k = nearest(p);
      sums[k] = {sums[k].r + p.r, sums[k].g + p.g, sums[k].b + p.b};
      ++counts[k];
    }
    for (std::size_t k = 0; k < palette.size(); ++k) {
      // A colour that won no pixels stays as it is; dividing by its count of zero would turn it
      // into NaN.
      if (counts[k] > 0)
        palette[k] = {sums[k].r / counts[k], sums[k].g / counts[k], sums[k].b / counts[k]};
    }
  }
  // Rounded before the final mapping, so each pixel picks the nearest colour that can really be
  // stored. The casts below would otherwise drop the fractions.
  for (Rgb& colour : palette)
    colour = {std::round(colour.r), std::round(colour.g), std::round(colour.b)};
  // Goes back to the bitmap for each pixel's own colour, because the splits shuffled `pixels`.
  // Overwriting as it goes is fine, as each pixel is read once before it is set.
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const TColor c = bitmap.Pixel(x, y);
      const Rgb& p = palette[nearest({static_cast<float>(RedOf(c)), static_cast<float>(GreenOf(c)),
                                      static_cast<float>(BlueOf(c))})];
      const TColor mapped =
          MakeColor(static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                    static_cast<std::uint8_t>(p.b));
      bitmap.SetPixel(x, y, mapped == 0 ? 1 : mapped);
    }
  }
}

// ---- Measures

double Psnr(const Bitmap& reference, const Bitmap& picture) {
  // Compares the raw bytes of both bitmaps, all three channels weighing the same. The pictures
  // must have the same size and layout, as only the reference's dimensions are used.
  double squared = 0;
  const std::size_t bytes = reference.Stride() * static_cast<std::size_t>(reference.Height());
  for (std::size_t i = 0; i < bytes; ++i) {
    const double d = static_cast<double>(reference.Data()[i]) - picture.Data()[i];
    squared += d * d;
  }
  const double mse = squared / static_cast<double>(bytes);
  // Equal pictures would give an infinite value and spoil every mean, so they count as 99 dB. For
  // scale, an error of 10 in every byte gives a mean square of 100 and about 28.1 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Lab {
  double l, a, b;
};

Lab CieLab(TColor c) {
  // Undoes the sRGB curve first, since the weights below hold for linear light only.
  const auto linear = [](std::uint8_t v) {
    const double e = v / 255.0;
    return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
  };
  const double r = linear(RedOf(c)), g = linear(GreenOf(c)), b = linear(BlueOf(c));
  // x and z are divided by the white point so that white comes out as 1 in all three and gets a
  // and b close to 0. y needs no division because its weights already add up to 1.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const auto f = [](double t) {
    // The straight piece avoids the cube root's endless steepness near black. The two pieces meet
    // at t = 216/24389, where both give 6/29.
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Ciede2000(const Lab& one, const Lab& two) {
  constexpr double kPi = std::numbers::pi;
  const auto degrees = [](double radians) { return radians * 180 / kPi; };
  const auto radians = [](double degrees) { return degrees * kPi / 180; };
  const double c1 = std::hypot(one.a, one.b), c2 = std::hypot(two.a, two.b);
  const double cMean7 = std::pow((c1 + c2) / 2, 7);
  // Stretches the a axis for dull colours: g is 0.5 for greys, which multiplies a by 1.5, and
  // falls towards 0 as the chroma grows.
  const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * one.a, a2 = (1 + g) * two.a;
  const double cp1 = std::hypot(a1, one.b), cp2 = std::hypot(a2, two.b);
  // Degrees from 0 up to 360. A grey has no direction and is given 0, which the mean hue below
  // relies on.
  const auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
  const double dL = two.l - one.l, dC = cp2 - cp1;
  double dh = 0;
  // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20. When
  // either colour is grey there is no hue difference at all.
  if (cp1 * cp2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  // Scales the angle by the chroma of both colours, so the same turn counts for more between vivid
  // colours than between dull ones.
  const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
  const double lMean = (one.l + two.l) / 2, cpMean = (cp1 + cp2) / 2;
  double hMean = h1 + h2;
  // The mean hue must lie on the short side too: 350 and 10 average to 0, not 180. If one colour
  // is grey its hue is 0, so the plain sum is already the other colour's hue.
  if (cp1 * cp2 != 0) {
    if (std::fabs(h1 - h2) <= 180) {
      hMean /= 2;
    } else {
      hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
  }
  const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) + 0.24 * std::cos(radians(2 * hMean)) +
                   0.32 * std::cos(radians(3 * hMean + 6)) -
                   0.20 * std::cos(radians(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double cpMean7 = std::pow(cpMean, 7);
  const double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
  // Lightness differences weigh most around the middle: the divisor is 1 at a mean lightness of 50
  // and grows to about 1.75 at 0 or 100.
  const double sl =
      1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
  const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
  // Links the chroma and hue differences for strongly coloured blues, around hue 275. Elsewhere
  // dTheta is close to 0, and this term fades with it.
  const double rt = -std::sin(radians(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                   rt * (dC / sc) * (dH / sh));
}

// Runs over the fixed box size, not the bitmaps' own, so both must be at least that large;
// ReadBack makes sure of it for pngquant's files.
double MeanCiede2000(const Bitmap& reference, const Bitmap& picture) {
  double sum = 0;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x)
      sum += Ciede2000(CieLab(reference.Pixel(x, y)), CieLab(picture.Pixel(x, y)));
  }
  return sum / (kPictureWidth * kPictureHeight);
}

// Both pictures blurred with a Gaussian of sigma 1 (in sRGB values, edges
// repeated) before PSNR: what an eye sees of the picture from a little
// farther off, so that a dither's fine pattern counts as the colour it mixes.
Bitmap Blurred(const Bitmap& picture) {
  // Three pixels either side are enough for sigma 1: the outermost weight is about 0.011 of the
  // central one.
  constexpr int kRadius = 3;
  double kernel[2 * kRadius + 1], total = 0;
  for (int k = -kRadius; k <= kRadius; ++k) total += kernel[k + kRadius] = std::exp(-0.5 * k * k);
  // Makes the weights add up to 1, so a flat area keeps its value and the blur neither brightens
  // nor darkens.
  for (double& weight : kernel) weight /= total;
  const int w = picture.Width(), h = picture.Height();
  // The horizontal pass is kept in doubles, so rounding happens once, after the vertical pass. The
  // buffer is packed without padding, so its index uses w * 3 where the bitmaps use Stride.
  std::vector<double> across(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int k = -kRadius; k <= kRadius; ++k) {
          // Past an edge the edge pixel is repeated: at x = 0, the offsets -3 to 0 all read column
          // 0. The weights therefore still add up to 1 there.
          const int at = std::clamp(x + k, 0, w - 1);
          sum += kernel[k + kRadius] *
                 picture.Data()[static_cast<std::size_t>(y) * picture.Stride() + at * 3 + c];
        }
        across[static_cast<std::size_t>((y * w + x) * 3 + c)] = sum;
      }
    }
  }
  Bitmap blurred(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int k = -kRadius; k <= kRadius; ++k) {
          const int at = std::clamp(y + k, 0, h - 1);
          sum += kernel[k + kRadius] * across[static_cast<std::size_t>((at * w + x) * 3 + c)];
        }
        blurred.Data()[static_cast<std::size_t>(y) * blurred.Stride() + x * 3 + c] =
            static_cast<std::uint8_t>(std::lround(std::clamp(sum, 0.0, 255.0)));
      }
    }
  }
  return blurred;
}

// ---- The race: the editor's reductions and the textbook baseline against
// pngquant (libimagequant) at its default and at its strongest, --speed 1,
// each without and with its dither, on exactly the same placed pictures.
// pngquant runs as a program from the benchmark only; when it is missing its
// columns are left out.

struct Scores {
  // Higher is better for the two PSNR values, lower for ciede. That is why BM_Race subtracts ciede
  // the other way round.
  double psnr = 0, blurredPsnr = 0, ciede = 0;
};

// Only the reduced picture goes through AsStored, while the placed one keeps its true black. Each
// black pixel thus costs every contestant the same single step of red, pngquant included.
Scores Score(const Bitmap& placed, const Bitmap& reduced) {
  const Bitmap stored = AsStored(reduced);
  return {Psnr(placed, stored), Psnr(Blurred(placed), Blurred(stored)),
          MeanCiede2000(placed, stored)};
}

// Pixels of `placed` whose 3 x 3 neighbourhood is of one colour (flat
// areas, Fit's margins among them), and how many of those `dithered` paints
// otherwise than most flat pixels of the same colour: noise a dither lays
// over areas with nothing to mix. (A dither may bring its own palette, so
// the plain reduction's colours are no yardstick.)
struct FlatChanges {
  long flat = 0, changed = 0;
};

FlatChanges FlatPixelsChanged(const Bitmap& placed, const Bitmap& dithered) {
  // Counts, for each colour of the placed picture, how many of its flat pixels were painted in
  // which colour. The count runs over the whole picture, so separate areas of one colour are
  // judged together.
  std::map<TColor, std::map<TColor, long>> paintedAs;
  FlatChanges counts;
  // The outermost rows and columns are left out because they have no complete 3 x 3 neighbourhood.
  for (int y = 1; y + 1 < kPictureHeight; ++y) {
    for (int x = 1; x + 1 < kPictureWidth; ++x) {
      bool flat = true;
      // k walks the nine neighbours: k = 5 gives x + 1 and y + 0. The loop stops at the first
      // pixel that differs.
      for (int k = 0; k < 9 && flat; ++k)
        flat = placed.Pixel(x + k % 3 - 1, y + k / 3 - 1) == placed.Pixel(x, y);
      if (!flat) continue;
      ++counts.flat;
      ++paintedAs[placed.Pixel(x, y)][dithered.Pixel(x, y)];
    }
  }
  for (const auto& [colour, painted] : paintedAs) {
    long most = 0, all = 0;
    for (const auto& [as, pixels] : painted) {
      most = std::max(most, pixels);
      all += pixels;
    }
    // The colour used most is taken as the right one and the rest as noise: of 100 flat pixels, 97
    // painted alike and 3 otherwise count as 3 changed. A colour that is replaced evenly
    // everywhere counts as none.
    counts.changed += all - most;
  }
  return counts;
}

// Runs `command`; false (with a note) when it fails or is missing.
bool Run(const std::string& command) {
  // The shell runs the command and this call waits for it. Any status other than 0 counts as a
  // failure, whether the program is missing or stopped with an error.
  if (std::system(command.c_str()) == 0) return true;
  std::fprintf(stderr, "note: '%s' failed; its column is left out\n", command.c_str());
  return false;
}

std::optional<Bitmap> ReadBack(const std::filesystem::path& path) {
  PictureLoadResult read = LoadPictureFile(path.string());
  // A picture of another size is refused as well, because the measures loop over the fixed box and
  // read both pictures at the same positions.
  if (read.kind != PictureLoadResult::Ok || read.bitmap.Width() != kPictureWidth ||
      read.bitmap.Height() != kPictureHeight)
    return std::nullopt;
  // The move has to be spelled out: a member of a local object is not moved automatically on
  // return, so the bitmap would be copied.
  return std::move(read.bitmap);
}

// A plain enum so that its values serve directly as array indices. kColumns must stay last, as it
// sizes the arrays, and kColumnNames must follow the same order.
enum Column {
  kClassic,
  kBest,
  kBestDither,
  kMedianCut,
  kQuantNofs,
  kQuant,
  kStrongNofs,
  kStrong,
  kColumns
};
constexpr const char* kColumnNames[kColumns] = {
    "Classic",         "Best",     "Best+dither",         "median cut+k-means",
    "pngquant --nofs", "pngquant", "pngquant -s1 --nofs", "pngquant -s1"};
// pngquant's options and the suffix of its output for each of its columns.
struct QuantRun {
  Column column;
  const char* options;
  const char* suffix;
};
// The suffixes must differ: pngquant writes beside its input and --force lets it overwrite, so two
// runs sharing a suffix would leave only the later result.
constexpr QuantRun kQuantRuns[] = {{kQuantNofs, "--nofs", ".nofs.png"},
                                   {kQuant, "", ".fs.png"},
                                   {kStrongNofs, "--speed 1 --nofs", ".s1nofs.png"},
                                   {kStrong, "--speed 1", ".s1fs.png"}};

struct Mean {
  Scores sum;
  int count = 0;
  void Add(const Scores& s) {
    sum.psnr += s.psnr;
    sum.blurredPsnr += s.blurredPsnr;
    sum.ciede += s.ciede;
    ++count;
  }
  Scores Value() const {
    // Avoids dividing by zero for an empty mean, which then reads as all zeros. The callers test
    // count first and print a dash or skip the row.
    const double n = std::max(1, count);
    return {sum.psnr / n, sum.blurredPsnr / n, sum.ciede / n};
  }
};

// Works in stages: save every placed picture as PNG, let pngquant convert them all, score every
// column inside the timed loop, then print the tables and set the counters. pngquant runs before
// the loop, so its time is not in the reported figure.
void BM_Race(benchmark::State& state) {
  const std::vector<NamedPicture>& pictures = NamedPictures();
  // The process number keeps two benchmarks running at once from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessellon-quality-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string inputs;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string path = (folder / (std::to_string(i) + ".png")).string();
    SavePictureFile(pictures[i].placed, path, PictureFormat::Png);
    // The quotes keep a path with spaces together in the shell, and the leading space separates it
    // from whatever stands before it in the command.
    inputs += " '" + path + "'";
  }
  std::array<bool, kColumns> have{};
  have[kClassic] = have[kBest] = have[kBestDither] = have[kMedianCut] = true;
  for (const QuantRun& run : kQuantRuns) {
    // One command converts all the pictures with one set of options, on one thread and to 63
    // colours. A single non-zero exit therefore drops the whole column, even if some outputs were
    // written.
    have[run.column] = Run(std::string("OMP_NUM_THREADS=1 pngquant --force ") + run.options +
                           " --ext " + run.suffix + " 63" + inputs);
  }
  using Row = std::array<std::optional<Scores>, kColumns>;
  // An empty entry means the column has no score for that picture, which a zero could not tell
  // apart from a real value.
  std::vector<Row> scores(pictures.size());
  // Per set and placement.
  std::array<std::array<FlatChanges, 2>, 3> bestFlat{}, quantFlat{};
  for (auto _ : state) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const NamedPicture& picture = pictures[i];
      const Bitmap& placed = picture.placed;
      Row& row = scores[i];
      row = {};
      Bitmap classic = placed;
      ReduceAsEditor(classic, ColourReduction::Classic, false, picture.margin);
      row[kClassic] = Score(placed, classic);
      // Indexed by the dither flag: 0 plain, 1 dithered. Each starts from its own copy of the
      // placed picture because the reduction works in place.
      Bitmap best[2] = {placed, placed};
      for (const bool dither : {false, true}) {
        ReduceAsEditor(best[dither], ColourReduction::Best, dither, picture.margin);
        row[dither ? kBestDither : kBest] = Score(placed, best[dither]);
      }
      Bitmap medianCut = placed;
      MedianCutKMeans(medianCut);
      row[kMedianCut] = Score(placed, medianCut);
      std::array<std::optional<Bitmap>, kColumns> quant;
      for (const QuantRun& run : kQuantRuns) {
        if (!have[run.column]) continue;
        // Input and output share the index, so picture 12 is read from 12.fs.png for the default
        // run. A file that cannot be read leaves only this one score empty.
        quant[run.column] = ReadBack(folder / (std::to_string(i) + run.suffix));
        if (quant[run.column]) row[run.column] = Score(placed, *quant[run.column]);
      }
      const auto set = static_cast<std::size_t>(picture.set);
      // Must give the same numbers as the positions in kPlacements, since the tables below look
      // these totals up by that index.
      const std::size_t way = picture.placement == Placement::Fill ? 0 : 1;
      const auto count = [](FlatChanges& total, const FlatChanges& more) {
        total.flat += more.flat;
        total.changed += more.changed;
      };
      if (const char* dump = std::getenv("DUMP_DIR")) {
        // When pngquant's picture is missing, the placed picture fills the fourth panel, so the
        // sheet keeps its shape.
        const Bitmap* panels[] = {&placed, &best[0], &best[1],
                                  quant[kStrong] ? &*quant[kStrong] : &placed};
        Bitmap sheet(4 * 3 * kPictureWidth, 3 * kPictureHeight);
        // Dividing by 3 repeats each pixel in a 3 x 3 block without smoothing. For example, sheet
        // column 367 is x = 7 of panel 1 and shows column 2 of Best.
        for (int p = 0; p < 4; ++p)
          for (int y = 0; y < 3 * kPictureHeight; ++y)
            for (int x = 0; x < 3 * kPictureWidth; ++x)
              sheet.SetPixel(p * 3 * kPictureWidth + x, y, panels[p]->Pixel(x / 3, y / 3));
        SavePictureFile(sheet, std::string(dump) + "/" + std::to_string(i) + ".png",
                        PictureFormat::Png);
      }
      count(bestFlat[set][way], FlatPixelsChanged(placed, best[1]));
      if (quant[kStrong]) count(quantFlat[set][way], FlatPixelsChanged(placed, *quant[kStrong]));
    }
  }
  // Must come after the loop, which still reads pngquant's outputs from this folder.
  std::filesystem::remove_all(folder);

  // Each picture: what the goals compare.
  std::printf("\n%-22s %-4s | %-20s | %-20s | %-13s | %-13s\n", "picture", "", "Best",
              "pngquant -s1 --nofs", "Best+dither", "pngquant -s1");
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Row& row = scores[i];
    std::printf("%-22s %-4s |", pictures[i].name.c_str(), PlacementName(pictures[i].placement));
    for (const Column c : {kBest, kStrongNofs}) {
      if (row[c])
        std::printf(" %5.2f %5.2f %6.3f |", row[c]->psnr, row[c]->blurredPsnr, row[c]->ciede);
      else
        std::printf(" %-20s |", "-");
    }
    // The dithered columns show only the blurred value, because plain PSNR counts a dither's
    // pattern as error even where it mixes the right colour.
    for (const Column c : {kBestDither, kStrong}) {
      if (row[c])
        std::printf(" %5.2f blurred |", row[c]->blurredPsnr);
      else
        std::printf(" %-13s |", "-");
    }
    std::printf("\n");
  }
  std::printf("(PSNR dB, PSNR dB after a sigma-1 blur, mean CIEDE2000; scored as stored)\n\n");

  // Each set and placement: the means of every column.
  std::printf("%-28s", "means");
  for (const char* name : kColumnNames) std::printf(" | %-20s", name);
  std::printf("\n");
  for (std::size_t set = 0; set < 3; ++set) {
    for (std::size_t way = 0; way < 2; ++way) {
      std::array<Mean, kColumns> means;
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (static_cast<std::size_t>(pictures[i].set) != set ||
            pictures[i].placement != kPlacements[way])
          continue;
        for (std::size_t c = 0; c < kColumns; ++c) {
          if (scores[i][c]) means[c].Add(*scores[i][c]);
        }
      }
      // A group without pictures gets no row, as happens to the photographs when none of their
      // files are installed.
      if (means[kBest].count == 0) continue;
      std::printf("%-21s %-4s %2d", kSetNames[set], PlacementName(kPlacements[way]),
                  means[kBest].count);
      for (std::size_t c = 0; c < kColumns; ++c) {
        if (means[c].count == 0) {
          std::printf(" | %-20s", "-");
          continue;
        }
        const Scores m = means[c].Value();
        std::printf(" | %5.2f %5.2f %6.3f   ", m.psnr, m.blurredPsnr, m.ciede);
      }
      std::printf("\n");
    }
  }

  // The goals, each set and placement: Best against pngquant --speed 1
  // --nofs (means ahead, no picture more than 0.3 dB behind in PSNR), Best +
  // dither against pngquant --speed 1 after the blur (means ahead; on
  // gradients every picture within 0.5 dB), and no flat pixel changed by
  // Best's dither.
  if (!have[kStrongNofs] || !have[kStrong]) {
    std::printf("\n(pngquant missing: no goals)\n\n");
    return;
  }
  std::printf("\n%-26s | %-28s | %-16s | %-28s | %-24s\n", "goals (Best - pngquant -s1)",
              "nofs: PSNR / blurred / dE00", "worst PSNR", "dither: blurred (worst)",
              "flat changed Best / pq");
  for (std::size_t set = 0; set < 3; ++set) {
    for (std::size_t way = 0; way < 2; ++way) {
      // All four means cover the same pictures, those that both pngquant runs scored. They can
      // therefore differ from the table above, where each column averages whatever it has.
      Mean best, nofs, dithered, strong;
      // Start above any possible gap, so the first picture of the group replaces them.
      double worstPsnr = 1e9, worstBlur = 1e9;
      std::string worstPsnrName, worstBlurName;
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Row& row = scores[i];
        if (static_cast<std::size_t>(pictures[i].set) != set ||
            pictures[i].placement != kPlacements[way] || !row[kStrongNofs] || !row[kStrong])
          continue;
        best.Add(*row[kBest]);
        nofs.Add(*row[kStrongNofs]);
        dithered.Add(*row[kBestDither]);
        strong.Add(*row[kStrong]);
        // Best minus pngquant, so a negative gap means Best is behind, and the smallest gap is the
        // worst picture.
        const double psnrGap = row[kBest]->psnr - row[kStrongNofs]->psnr;
        if (psnrGap < worstPsnr) {
          worstPsnr = psnrGap;
          worstPsnrName = pictures[i].name;
        }
        const double blurGap = row[kBestDither]->blurredPsnr - row[kStrong]->blurredPsnr;
        if (blurGap < worstBlur) {
          worstBlur = blurGap;
          worstBlurName = pictures[i].name;
        }
      }
      if (best.count == 0) continue;
      const Scores b = best.Value(), n = nofs.Value(), d = dithered.Value(), s = strong.Value();
      // Each goal needs all its conditions at once: with better means but one picture at -0.31 dB,
      // the first still reads "not met". Set 2 is the gradients, the only set where the dither's
      // worst picture counts as well.
      std::printf(
          "%-21s %-4s | %+6.2f %+6.2f %+7.3f %-7s | %+5.2f %-11.11s | %+6.2f (%+5.2f %-11.11s) "
          "%-7s | %ld / %ld of %ld\n",
          kSetNames[set], PlacementName(kPlacements[way]), b.psnr - n.psnr,
          b.blurredPsnr - n.blurredPsnr, n.ciede - b.ciede,
          b.psnr >= n.psnr && b.blurredPsnr >= n.blurredPsnr && b.ciede <= n.ciede &&
                  worstPsnr >= -0.3
              ? "met"
              : "not met",
          worstPsnr, worstPsnrName.c_str(), d.blurredPsnr - s.blurredPsnr, worstBlur,
          worstBlurName.c_str(),
          d.blurredPsnr >= s.blurredPsnr && bestFlat[set][way].changed == 0 &&
                  (set != 2 || worstBlur >= -0.5)
              ? "met"
              : "not met",
          bestFlat[set][way].changed, quantFlat[set][way].changed, bestFlat[set][way].flat);
      // Builds names such as "drawn_fit" for the counters, so that each set and placement can be
      // followed from run to run in the benchmark's own output.
      const std::string key = std::string(set == 0   ? "photo"
                                          : set == 1 ? "drawn"
                                                     : "gradient") +
                              (way == 0 ? "_fill" : "_fit");
      state.counters[key + "_psnr_gap_db"] = b.psnr - n.psnr;
      state.counters[key + "_blur_gap_db"] = b.blurredPsnr - n.blurredPsnr;
      state.counters[key + "_de00_lead"] = n.ciede - b.ciede;
      state.counters[key + "_worst_psnr_gap_db"] = worstPsnr;
      state.counters[key + "_dither_blur_gap_db"] = d.blurredPsnr - s.blurredPsnr;
      state.counters[key + "_dither_worst_blur_gap_db"] = worstBlur;
      state.counters[key + "_flat_changed"] = static_cast<double>(bestFlat[set][way].changed);
    }
  }
  std::printf(
      "(gaps are Best minus pngquant, dB; dE00 is pngquant's minus Best's, so ahead is positive "
      "everywhere; flat: pixels in 3 x 3 areas of one colour that the dither paints "
      "otherwise)\n\n");
}
// One iteration is part of the design: the flat-pixel totals are added up inside the loop and not
// reset, so a second pass would double them.
BENCHMARK(BM_Race)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- A JPEG against the same picture saved losslessly. Each photograph is
// saved as JPEG; the JPEG's own full decode is saved as PNG, so both files
// hold the same picture. Each is read as Fit reads and placed; the two
// placements are scored against the placement of that full decode. Last, the JPEG's own loss: the
// original picture, the JPEG read whole (the best any read of it can do) and the JPEG as Fit reads
// it, each reduced by Best and scored against the placement of the original.
void BM_JpegAgainstLossless(benchmark::State& state) {
  std::vector<std::string> names;
  // Placed: JPEG, PNG; then reduced by Best: JPEG, PNG.
  std::vector<std::array<double, 4>> scores;
  // Against the original, reduced by Best: original, JPEG read whole, JPEG as Fit reads it.
  std::vector<std::array<double, 3>> ownLoss;
  for (auto _ : state) {
    // Starts each iteration empty, so the tables list each photograph once however often the loop
    // runs.
    names.clear();
    scores.clear();
    ownLoss.clear();
    for (const char* path : kPhotographs) {
      if (!std::filesystem::exists(path)) continue;
      const PictureLoadResult original = LoadPictureFile(path);
      // Leaves out pictures less than 240 pixels wide (twice 120) along with those that cannot be
      // read, so the table can be shorter than the list of photographs.
      if (original.kind != PictureLoadResult::Ok || original.bitmap.Width() < 2 * kPictureWidth)
        continue;
      std::vector<std::uint8_t> jpeg, png;
      SavePictureBytes(original.bitmap, PictureFormat::Jpeg, jpeg);
      // This full decode becomes both the PNG and the reference. The JPEG's own loss is then in
      // both files alike, and any gap between them comes from how they are read.
      const PictureLoadResult decoded = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
      SavePictureBytes(decoded.bitmap, PictureFormat::Png, png);
      const Bitmap reference = PlacePicture(decoded.bitmap, Placement::Fit).bitmap;
      // Both files are read with the request that belongs to Fit, while the decode above is read
      // without one.
      const PictureRequest request = RequestFor(Placement::Fit);
      const PictureLoadResult fromJpeg = LoadPictureBytes(jpeg, PictureFormat::Jpeg, request);
      const PictureLoadResult fromPng = LoadPictureBytes(png, PictureFormat::Png, request);
      const Bitmap jpegPlaced = PlacePicture(fromJpeg.bitmap, Placement::Fit).bitmap;
      const Bitmap pngPlaced = PlacePicture(fromPng.bitmap, Placement::Fit).bitmap;
      Bitmap jpegBest = jpegPlaced, pngBest = pngPlaced;
      ReduceColoursBest(jpegBest);
      ReduceColoursBest(pngBest);
      const Bitmap originalPlaced = PlacePicture(original.bitmap, Placement::Fit).bitmap;
      // The reference is the JPEG read whole and then placed, so reducing it gives the middle
      // figure of the second table.
      Bitmap originalBest = originalPlaced, wholeBest = reference;
      ReduceColoursBest(originalBest);
      ReduceColoursBest(wholeBest);
      ownLoss.push_back({Psnr(originalPlaced, originalBest), Psnr(originalPlaced, wholeBest),
                         Psnr(originalPlaced, jpegBest)});
      names.push_back(std::filesystem::path(path).stem().string().substr(0, 22));
      // The order here is the order of the printed columns, and the counters below pick the means
      // by these positions.
      scores.push_back({Psnr(reference, jpegPlaced), Psnr(reference, pngPlaced),
                        Psnr(reference, jpegBest), Psnr(reference, pngBest)});
    }
  }
  std::printf("\n%-24s | %-11s | %-11s | %-11s | %-11s\n", "photograph", "JPEG placed",
              "PNG placed", "JPEG + Best", "PNG + Best");
  // The worst gap starts at 0, so it reads 0 when the JPEG is never behind the PNG.
  double sums[4] = {0, 0, 0, 0}, worstGap = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::printf("%-24s | %11.2f | %11.2f | %11.2f | %11.2f\n", names[i].c_str(), scores[i][0],
                scores[i][1], scores[i][2], scores[i][3]);
    for (std::size_t k = 0; k < 4; ++k) sums[k] += scores[i][k];
    worstGap = std::max(worstGap, scores[i][3] - scores[i][2]);
  }
  // At least 1, so that with no photographs installed the means come out as 0 and not as NaN.
  const double n = std::max<double>(1, static_cast<double>(names.size()));
  std::printf("%-24s | %11.2f | %11.2f | %11.2f | %11.2f\n\n", "mean", sums[0] / n, sums[1] / n,
              sums[2] / n, sums[3] / n);
  std::printf("%-24s | %-15s | %-17s | %-17s\n", "against the original", "original + Best",
              "JPEG whole + Best", "JPEG Fit + Best");
  double lossSums[3] = {0, 0, 0};
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::printf("%-24s | %15.2f | %17.2f | %17.2f\n", names[i].c_str(), ownLoss[i][0],
                ownLoss[i][1], ownLoss[i][2]);
    for (std::size_t k = 0; k < 3; ++k) lossSums[k] += ownLoss[i][k];
  }
  std::printf("%-24s | %15.2f | %17.2f | %17.2f\n\n", "mean", lossSums[0] / n, lossSums[1] / n,
              lossSums[2] / n);
  state.counters["original_best_db"] = lossSums[0] / n;
  state.counters["jpeg_whole_best_db"] = lossSums[1] / n;
  state.counters["jpeg_placed_db"] = sums[0] / n;
  state.counters["jpeg_best_db"] = sums[2] / n;
  state.counters["png_best_db"] = sums[3] / n;
  state.counters["worst_png_minus_jpeg_best_db"] = worstGap;
}
BENCHMARK(BM_JpegAgainstLossless)->Iterations(1)->Unit(benchmark::kMillisecond);

// The processor time this thread has used: on a machine shared with other
// work, time spent waiting for a processor is not the reduction's.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock>;
  static time_point now() {
    timespec now{};
    // Counts the calling thread alone; work that a reduction handed to another thread would not
    // show up here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The seconds are widened to 64 bits before the multiplication, which would overflow a 32-bit
    // type after two seconds. As an example, 3 s and 5 ns give 3,000,000,005.
    return time_point(duration(std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec));
  }
};

// Reduce + encode with Best against Classic, the two timed in turn within
// each iteration (in this thread's processor time) so that a machine whose
// speed drifts slows both alike; the ratio is the figure that counts. Pictures: 0 the first placed
// photograph (a drawn one when the photographs are missing), 1 the 13,440-colour one, 2 every
// placed picture in turn. Best dithers when `dither` is 1 (Classic has no dither).
void BM_BestAgainstClassic(benchmark::State& state) {
  const bool dither = state.range(1) != 0;
  std::vector<Bitmap> sources;
  if (state.range(0) == 0) sources.push_back(PlacedPictures().front());
  if (state.range(0) == 1) sources.push_back(DistinctColourPicture());
  if (state.range(0) == 2) sources = PlacedPictures();
  std::array<std::uint8_t, kPictureBlockSize> block{};
  using Clock = ThreadClock;
  // Indexed by the value of ColourReduction, so Classic and Best must have the values 0 and 1 in
  // some order.
  Clock::duration spent[2]{};
  for (auto _ : state) {
    for (const ColourReduction reduction : {ColourReduction::Classic, ColourReduction::Best}) {
      const auto start = Clock::now();
      for (const Bitmap& source : sources) {
        // The reduction overwrites its picture, so each round needs a fresh copy. The copy falls
        // within the timed span, but equally for both reductions.
        Bitmap picture = source;
        const PaletteTable palette =
            *ReduceColours(picture, reduction, dither && reduction == ColourReduction::Best);
        EncodePicture(picture, palette, block);
        // Makes the encoded block count as used, so the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(block.data());
      }
      spent[static_cast<int>(reduction)] += Clock::now() - start;
    }
  }
  // Spreads the total over iterations and pictures: 3 iterations over 80 pictures divide it by
  // 240. That makes the figures for one picture and for the whole list comparable.
  const auto perPicture = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() /
           static_cast<double>(state.iterations() * sources.size());
  };
  state.counters["classic_us"] = perPicture(spent[static_cast<int>(ColourReduction::Classic)]);
  state.counters["best_us"] = perPicture(spent[static_cast<int>(ColourReduction::Best)]);
  // Above 1 means that Best takes longer than Classic.
  state.counters["best_over_classic_x"] =
      perPicture(spent[static_cast<int>(ColourReduction::Best)]) /
      perPicture(spent[static_cast<int>(ColourReduction::Classic)]);
}
// Runs every choice of pictures with and without the dither. The time the library itself reports
// covers both reductions together, so the comparison has to be read from the counters.
BENCHMARK(BM_BestAgainstClassic)
    ->ArgNames({"picture", "dither"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
