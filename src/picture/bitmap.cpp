// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/bitmap.h"

#include <algorithm>
#include <stdexcept>

namespace tessellon {
namespace {

// Allocates, crops and fills a packed buffer of three bytes per pixel. The constructor and Resize
// both take their byte count from PixelBytes, which throws on a negative side before the casts
// could turn it into a huge unsigned size.
std::size_t PixelBytes(int width, int height) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

}  // namespace

Bitmap::Bitmap(int width, int height, TColor fill)
    : width_(width), height_(height), pixels_(PixelBytes(width, height)) {
  // The vector starts zeroed, which is already black, so only another colour needs a pass.
  if (fill != 0) Fill(fill);
}

void Bitmap::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  std::vector<std::uint8_t> pixels(PixelBytes(width, height));
  const std::size_t keptRow = static_cast<std::size_t>(std::min(width, width_)) * 3;
  const int keptRows = std::min(height, height_);
  const std::size_t newStride = static_cast<std::size_t>(width) * 3;
  // Rows are copied one by one because the stride changes: cut from 200 to 120 wide, row 1 moves
  // from byte 600 to byte 360.
  for (int y = 0; y < keptRows; ++y) {
    std::copy_n(
        pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * Stride()),
        keptRow,
        pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * newStride));
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

void Bitmap::Fill(TColor color) {
  const std::uint8_t rgb[3] = {RedOf(color), GreenOf(color), BlueOf(color)};
  for (std::size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = rgb[0];
    pixels_[i + 1] = rgb[1];
    pixels_[i + 2] = rgb[2];
  }
}

}  // namespace tessellon
