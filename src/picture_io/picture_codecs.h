// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders and encoders under the picture-file façade (picture_file.h),
// one set for each build: the desktop's (picture_codecs.cpp: libpng, libjpeg,
// libwebp, QtGui, giflib) or the page's (src/web: the browser's decoders and
// plain PNG and BMP writers). The façade does everything else the same way
// in both: it reads the file, judges the content against the name and the
// header against the decode budget, and refuses an empty bitmap.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture/bitmap.h"
#include "picture_io/picture_file.h"
#include "picture_io/picture_header.h"

namespace tessellon {

// Decodes `bytes`, whose content is `format` and whose `header` passed.
PictureLoadResult DecodePictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format,
                                     const PictureHeader& header, const PictureRequest& request);

// Encodes a bitmap that is not empty into `out` (empty on entry).
PictureSaveResult EncodePictureBytes(const Bitmap& bitmap, PictureFormat format,
                                     std::vector<std::uint8_t>& out);

}  // namespace tessellon
