// SPDX-License-Identifier: GPL-3.0-or-later
// A small 24-bit picture for the codec: 8 bits per channel, read and written
// as TColor (0x00BBGGRR), so every pixel reads back exactly as written.
#pragma once

#include <cstdint>
#include <vector>

namespace tessellon {

using TColor = std::uint32_t;

inline constexpr int kPictureWidth = 120;
inline constexpr int kPictureHeight = 112;

inline constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c); }
inline constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
inline constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
inline constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) |
         (static_cast<TColor>(blue) << 16);
}

class Bitmap {
 public:
  Bitmap() = default;
  // A width x height picture filled with `fill`.
  Bitmap(int width, int height, TColor fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  TColor Pixel(int x, int y) const {
    const std::uint8_t* p = &pixels_[Offset(x, y)];
    return MakeColor(p[0], p[1], p[2]);
  }
  void SetPixel(int x, int y, TColor color) {
    std::uint8_t* p = &pixels_[Offset(x, y)];
    p[0] = RedOf(color);
    p[1] = GreenOf(color);
    p[2] = BlueOf(color);
  }
  // Changes the size keeping the top-left part; new pixels are black.
  void Resize(int width, int height);
  void Fill(TColor color);

  // Rows top to bottom, each pixel red, green, blue; no padding.
  const std::uint8_t* Data() const { return pixels_.data(); }
  std::uint8_t* Data() { return pixels_.data(); }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * 3; }

  bool operator==(const Bitmap& other) const = default;

 private:
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)) *
           3;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace tessellon
