// SPDX-License-Identifier: GPL-3.0-or-later
// How picture files come in. The host (the window, tessellon-cli, a web
// page) hands the document and the imports a reader; they decide what
// becomes of the pixels, the reader alone how a file is decoded. Plain C++,
// so that every host can supply its own.
#pragma once

#include <memory>
#include <string>

#include "picture/bitmap.h"
#include "picture/placement.h"

namespace tessellon {

struct PictureRead {
  enum Kind {
    Ok,
    UnknownFormat,   // the name shows no picture type the reader knows
    TooLarge,        // the picture would take more memory to decode than allowed
    LoadError,       // missing, unreadable, damaged or not of its type
    NotRegularFile,  // a folder, FIFO, device or socket: not opened for reading
  };
  Kind kind = LoadError;
  // 8 bits per channel, transparent parts composed over white: the whole
  // picture, or as much of it as the placement needs.
  Bitmap bitmap;
  // The picture's size in the file, whatever part of it `bitmap` holds.
  int sourceWidth = 0;
  int sourceHeight = 0;
  std::string reason;  // for a person to read; set unless Ok
  // The system's error number when the file could not be opened or read;
  // otherwise `kind` says why.
  int systemError = 0;
  // What the reader keeps counted for this picture (in memory it shares
  // among reads running at once) until the read is let go.
  std::shared_ptr<const void> held;
  bool Ok_() const { return kind == Ok; }
};

class PictureReader {
 public:
  virtual ~PictureReader() = default;
  // Reads the picture file at `path` (its bytes used as they are) for
  // placing by `placement`: at least the top-left 120 x 112 pixels at full
  // size for Crop; the whole picture at full size for Fit and Fill. Called
  // from several threads at once. Never throws but std::bad_alloc.
  virtual PictureRead Read(const std::string& path, Placement placement) const = 0;
};

// The reader of a host that reads no picture files: every file is refused.
class NoPictureReader final : public PictureReader {
 public:
  PictureRead Read(const std::string&, Placement) const override {
    PictureRead read;
    read.reason = "picture files cannot be read here";
    return read;
  }
};

}  // namespace tessellon
