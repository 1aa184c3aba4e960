// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: a colour as a point in channel-weighted sRGB, the
// weighted sums that give a set of points its mean and its error, and the
// way back from points to whole colours a picture block can hold.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "picture/codec.h"

namespace tessellon::best {

inline constexpr int kMaxColours = 63;
inline constexpr int kPixels = kPictureWidth * kPictureHeight;

// How colours are compared: in sRGB, each channel's squared difference
// weighted. Whole numbers, so that a distance between two 8-bit colours is an
// exact float (below 2^22) whatever the order of the additions.
struct Metric {
  float red, green, blue;
};
// Without a dither, by how much the eye sees of each channel: green most,
// blue least. PSNR counts the three alike and CIEDE2000 weighs them roughly
// so; these weights lose little of the first and gain much of the second.
inline constexpr Metric kPlainMetric{3, 4, 2};
// With a dither, the three alike: a mix of two colours is seen as their
// average, whatever the channel, so the palette and each pixel's choice serve
// the mean colour of an area best when no channel's error counts more.
inline constexpr Metric kMixMetric{1, 1, 1};

struct Point {
  float red, green, blue;  // sRGB codes, 0..255, not rounded
};

// The channels of a point by number: red, green, blue.
inline constexpr float Point::*kAxes[3] = {&Point::red, &Point::green, &Point::blue};

inline Point PointOf(TColor colour) {
  return {static_cast<float>(RedOf(colour)), static_cast<float>(GreenOf(colour)),
          static_cast<float>(BlueOf(colour))};
}

inline float SquaredDistance(const Point& x, const Point& y, const Metric& metric) {
  const float dr = x.red - y.red, dg = x.green - y.green, db = x.blue - y.blue;
  return (dr * dr) * metric.red + (dg * dg) * metric.green + (db * db) * metric.blue;
}

inline float Distance(const Point& x, const Point& y, const Metric& metric) {
  return std::sqrt(SquaredDistance(x, y, metric));
}

inline std::vector<Point> PointsOf(const std::vector<TColor>& colours) {
  std::vector<Point> points(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) points[i] = PointOf(colours[i]);
  return points;
}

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
  double AxisError(int k, const Metric& metric) const {
    const double axisWeight = k == 0 ? metric.red : k == 1 ? metric.green : metric.blue;
    return weight > 0 ? axisWeight * (squares[k] - sum[k] * sum[k] / weight) : 0;
  }
  double Error(const Metric& metric) const {
    return AxisError(0, metric) + AxisError(1, metric) + AxisError(2, metric);
  }
};

inline std::uint8_t RoundChannel(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// A palette colour as a whole sRGB colour that a picture block can hold:
// black is stored as red 1.
inline TColor ToColour(const Point& p) {
  const TColor colour = MakeColor(RoundChannel(p.red), RoundChannel(p.green), RoundChannel(p.blue));
  return colour == 0 ? 1 : colour;
}

// The palette as whole colours, without repeats.
inline std::vector<TColor> ToColours(const std::vector<Point>& palette) {
  std::vector<TColor> colours;
  for (const Point& p : palette) {
    const TColor colour = ToColour(p);
    if (std::find(colours.begin(), colours.end(), colour) == colours.end())
      colours.push_back(colour);
  }
  return colours;
}

}  // namespace tessellon::best
