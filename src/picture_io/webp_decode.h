// SPDX-License-Identifier: GPL-3.0-or-later
// WebP decoding through libwebp: still pictures, lossy or lossless, with
// transparency composed over white as every other format's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/bitmap.h"
#include "picture_io/picture_header.h"

namespace tessellon {

struct WebpDecodeResult {
  enum Kind { Decoded, Damaged };
  Kind kind = Damaged;
  std::string reason;  // set when Damaged
  Bitmap bitmap;
  int width = 0;  // the picture's size in the file
  int height = 0;

  bool Ok() const { return kind == Decoded; }
};

// The whole picture is decoded (libwebp decodes no part alone); a TopLeft
// request keeps only its corner.
WebpDecodeResult DecodeWebp(std::span<const std::uint8_t> bytes, const PictureRequest& request);

}  // namespace tessellon
