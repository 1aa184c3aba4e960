// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG decoding through libjpeg, so that a picture is decoded no further than
// asked: for a TopLeft request only the rows kept are made into pixels while
// the rest of the file is still entropy-decoded, so that damage anywhere is
// found.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/bitmap.h"
#include "picture_io/picture_header.h"

namespace tessellon {

struct JpegDecodeResult {
  enum Kind { Decoded, Damaged };
  Kind kind = Damaged;
  std::string reason;  // the decoder's first complaint when Damaged
  Bitmap bitmap;

  bool Ok() const { return kind == Decoded; }
};

// Any libjpeg warning (damaged or truncated data, extraneous bytes) fails the
// decode: a damaged JPEG is refused, not shown grey. `orientation` (EXIF, 1
// to 8) turns the stored pixels upright as they are decoded, into a bitmap
// of the upright size; a turned or mirrored picture is decoded whole and
// then cut to the corner a TopLeft request asks for.
JpegDecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureRequest& request,
                            int orientation = kUprightOrientation);

}  // namespace tessellon
