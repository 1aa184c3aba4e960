// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing picture files (BMP, JPEG, GIF, PNG). The one part of
// the picture code that links QtGui, libjpeg and giflib.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/bitmap.h"
#include "picture/placement.h"
#include "picture_io/picture_header.h"

namespace tessellon {

// What the reader must decode for a picture that will be placed in the
// 120 x 112 box: the top-left corner for Crop, the whole picture for Fit and
// Fill (which this project's decoders deliver at full size, so that the
// placement averages the picture's own pixels).
PictureRequest RequestFor(Placement placement);

// By the extension in any letter case: bmp; jpg, jpeg; gif; png.
std::optional<PictureFormat> PictureFormatFromPath(const std::string& path);

struct PictureLoadResult {
  enum Kind { Ok, UnknownFormat, TooLarge, LoadError, NotRegularFile };
  Kind kind = LoadError;
  // The picture as read, 8 bits per channel: the whole of it, or as much as
  // the request asked for. Transparent and semi-transparent pixels (PNG
  // alpha, GIF transparent index) are composed over white:
  // c = (c * alpha + 255 * (255 - alpha)) / 255, rounded.
  Bitmap bitmap;
  // The picture's size in the file, whatever part of it `bitmap` holds.
  int sourceWidth = 0;
  int sourceHeight = 0;
  std::string reason;
  int systemError = 0;  // errno, when the file could not be opened or read

  bool Ok_() const { return kind == Ok; }
};

// The bytes of a picture file. The path is used as the bytes it is, never
// converted. Only a regular file is read: a FIFO, device, socket or folder
// is refused (NotRegularFile) without waiting on it.
struct PictureFileBytes {
  PictureLoadResult::Kind kind = PictureLoadResult::LoadError;
  std::string reason;
  int systemError = 0;  // errno, when the file could not be opened or read
  std::vector<std::uint8_t> bytes;
};
PictureFileBytes ReadPictureFileBytes(const std::string& path);

// A picture file held open for reading in parts, so that a reader can look at
// its head and reserve memory for the rest before it reads it. Opens only
// what ReadPictureFileBytes reads: a regular file within the size limit.
class PictureFileInput {
 public:
  explicit PictureFileInput(const std::string& path);
  ~PictureFileInput();
  PictureFileInput(const PictureFileInput&) = delete;
  PictureFileInput& operator=(const PictureFileInput&) = delete;

  bool Ok() const { return kind_ == PictureLoadResult::Ok; }
  PictureLoadResult::Kind Kind() const { return kind_; }
  const std::string& Reason() const { return reason_; }
  // errno, when the file could not be opened or read; 0 otherwise.
  int SystemError() const { return systemError_; }
  // The size when the file was opened: a file that grows meanwhile is read as it was.
  std::uint64_t Size() const { return size_; }

  // Appends the file's bytes from bytes.size() up to `end` (at most Size())
  // to `bytes`; a file that turns out shorter gives what it has. False, with
  // the reason in Reason(), when reading fails.
  bool ReadUpTo(std::uint64_t end, std::vector<std::uint8_t>& bytes);

 private:
  int fd_ = -1;
  PictureLoadResult::Kind kind_ = PictureLoadResult::LoadError;
  std::string reason_;
  int systemError_ = 0;
  std::uint64_t size_ = 0;
};

// Reads a picture file with the decoder its extension names, and only that
// one: a file whose contents are of another type is a LoadError. The header
// is checked against the decode budget before anything is decoded
// (TooLarge). A missing, unreadable, damaged or truncated file is a
// LoadError; nothing throws but std::bad_alloc.
PictureLoadResult LoadPictureFile(const std::string& path, const PictureRequest& request = {});
// The same on bytes already in memory, with the decoder of `format`.
PictureLoadResult LoadPictureBytes(std::span<const std::uint8_t> bytes, PictureFormat format,
                                   const PictureRequest& request = {});

// How a picture save went: saved, or why not.
struct PictureSaveResult {
  enum Kind {
    Saved,
    EncodeFailure,  // the picture could not be made into that format (empty, GIF over 256 colours)
    CreateFailure,  // the file could not be created
    WriteFailure,   // the file could not be written; an old one is left as it was
  };
  Kind kind = Saved;
  std::string reason;  // for a person to read; empty when saved

  bool Ok() const { return kind == Saved; }
};

// Writes BMP (24-bit), JPEG (quality 100), GIF (exact for up to 256 colours)
// or PNG (RGB, 8 bits per channel). An existing file is replaced only when
// the new one is complete. GIF keeps the exact colours and is refused (with
// the reason) above 256 colours.
PictureSaveResult SavePictureFile(const Bitmap& bitmap, const std::string& path,
                                  PictureFormat format);
// The same into memory: `out` receives the file's bytes.
PictureSaveResult SavePictureBytes(const Bitmap& bitmap, PictureFormat format,
                                   std::vector<std::uint8_t>& out);

}  // namespace tessellon
