// SPDX-License-Identifier: GPL-3.0-or-later
// PNG decoding through libpng, so that a file costs no more than its
// picture: text chunks (which may inflate to megabytes each) and colour
// profiles are skipped unread, and decoding stops at the last row of the
// picture, so compressed data appended after it is never inflated.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/bitmap.h"
#include "picture_io/picture_header.h"

namespace tessellon {

struct PngDecodeResult {
  enum Kind { Decoded, Damaged };
  Kind kind = Damaged;
  std::string reason;  // libpng's complaint when Damaged
  Bitmap bitmap;       // 8 bits per channel, transparency composed over white
  int width = 0;       // the picture's size in the file
  int height = 0;

  bool Ok() const { return kind == Decoded; }
};

// Every row is decoded, so damage anywhere is found; a TopLeft request keeps
// only its corner.
PngDecodeResult DecodePng(std::span<const std::uint8_t> bytes, const PictureRequest& request);

}  // namespace tessellon
