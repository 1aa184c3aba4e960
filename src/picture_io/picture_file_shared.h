// SPDX-License-Identifier: GPL-3.0-or-later
// The part of reading and writing picture files that does not depend on the
// decoders: names, the request a placement makes, and the safe write with
// its texts. Every build of the picture files (desktop and page) uses it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture_io/picture_file.h"

namespace tessellon {

// The format as the refusals name it: "bmp", "jpeg", "gif", "png".
const char* PictureFormatName(PictureFormat format);

// Why a file whose name has none of the picture extensions is not read.
inline constexpr const char* kUnknownPictureType =
    "unknown picture type (expected .bmp, .jpg, .jpeg, .gif or .png)";

// A load that failed, and why.
PictureLoadResult PictureLoadFailure(PictureLoadResult::Kind kind, std::string reason);
// A decoder's picture with the size it has in the file.
PictureLoadResult DecodedPicture(Bitmap bitmap, int sourceWidth, int sourceHeight);

// How much of a width x height picture a decoder delivers for `request`:
// the top-left corner it asks for, or the whole picture.
struct PictureSize {
  int width = 0;
  int height = 0;
};
PictureSize RequestedPart(const PictureRequest& request, int width, int height);

// Writes an encoded picture to `path`: an existing file is replaced only by a
// complete new one, and a failure says whether the file could not be created
// or not be written.
PictureSaveResult WritePictureFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tessellon
