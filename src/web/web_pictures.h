// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in the page: the browser decodes them, this side judges the
// header first and takes the pixels in exactly as the desktop does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "picture/bitmap.h"
#include "picture_io/picture_header.h"

namespace tessellon {

// A picture as the browser's decoder gives it: width x height pixels of
// red, green, blue and alpha, not premultiplied.
struct DecodedPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// What LoadPictureBytes and LoadPictureFile ask for the pixels of a file
// whose header passed; nothing when the browser could not decode it.
using PictureDecoder = std::function<std::optional<DecodedPixels>(
    std::span<const std::uint8_t> bytes, PictureFormat format)>;
void SetPictureDecoder(PictureDecoder decoder);

// The top-left width x height pixels of `rgba` (sourceWidth pixels a row),
// composed over white as the desktop reader does.
Bitmap ComposeOverWhite(const std::uint8_t* rgba, int sourceWidth, int width, int height);

// A PNG file (RGB, 8 bits per channel) of the bitmap; its data stored
// without compression, so it needs nothing but this code.
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap);

}  // namespace tessellon
