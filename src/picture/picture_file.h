// Reading and writing picture files (BMP, JPEG, GIF, PNG). The one part of
// the picture code that links QtGui (and giflib for writing GIF).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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
  Bitmap bitmap;  // the whole picture as read; transparent pixels composed over white
  std::string reason;

  bool Ok_() const { return kind == Ok; }
};

// Reads a picture file with the decoder its extension names.
PictureLoadResult LoadPictureFile(const std::string& path);
// The same on bytes already in memory.
PictureLoadResult LoadPictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format);

// Writes BMP (24-bit), JPEG (quality 100), GIF (exact for up to 256 colours)
// or PNG (RGB, 8 bits per channel). Returns an empty string on success, or the reason.
std::string SavePictureFile(const Bitmap& bitmap, const std::string& path, PictureFormat format);

}  // namespace tessellon
