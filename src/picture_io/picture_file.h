// Reading and writing picture files (BMP, JPEG, GIF, PNG). The one part of
// the picture code that links QtGui (and giflib for writing GIF).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/bitmap.h"

namespace tessellon {

enum class PictureFormat { Bmp, Jpeg, Gif, Png };

// By the extension in any letter case: bmp; jpg, jpeg; gif; png.
std::optional<PictureFormat> PictureFormatFromPath(const std::string& path);

// Pictures larger than this many pixels are refused before they are decoded.
inline constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;

struct PictureLoadResult {
  enum Kind { Ok, UnknownFormat, TooLarge, LoadError };
  Kind kind = LoadError;
  // The whole picture as read, 8 bits per channel. Transparent and
  // semi-transparent pixels (PNG alpha, GIF transparent index) are composed
  // over white: c = (c * alpha + 255 * (255 - alpha)) / 255, rounded.
  Bitmap bitmap;
  std::string reason;

  bool Ok_() const { return kind == Ok; }
};

// Reads a picture file with the decoder its extension names, and only that
// one: a file whose contents are of another type is a LoadError. The size is
// checked against kMaxPicturePixels before the pixels are decoded (TooLarge).
// A missing, unreadable, damaged or truncated file is a LoadError; nothing
// throws but std::bad_alloc.
PictureLoadResult LoadPictureFile(const std::string& path);
// The same on bytes already in memory, with the decoder of `format`.
PictureLoadResult LoadPictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format);

// Writes BMP (24-bit), JPEG (quality 100), GIF (exact for up to 256 colours)
// or PNG (RGB, 8 bits per channel). Returns an empty string on success, or the reason.
// An existing file is replaced only when the new one is complete. GIF keeps
// the exact colours and is refused (with the reason) above 256 colours.
std::string SavePictureFile(const Bitmap& bitmap, const std::string& path, PictureFormat format);
// The same into memory: `out` receives the file's bytes.
std::string SavePictureBytes(const Bitmap& bitmap, PictureFormat format,
                             std::vector<std::uint8_t>& out);

}  // namespace tessellon
