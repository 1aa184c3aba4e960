// SPDX-License-Identifier: GPL-3.0-or-later
// The picture reader the window and tessellon-cli hand to the document and
// the imports: BMP, JPEG, GIF and PNG files through the decoders of
// picture_file.h.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_reader.h"
#include "picture_io/memory_budget.h"
#include "picture_io/picture_header.h"

namespace tessellon {

class FilePictureReader final : public PictureReader {
 public:
  // Reads running at once (the imports' workers) share `decodeBudget`: a
  // folder of pictures at the size limit takes the memory of one of them at
  // a time, not one per worker. A read reserves a file's bytes and its
  // decode before it reads past the head, and its picture stays counted
  // until the caller lets go of the PictureRead.
  explicit FilePictureReader(std::uint64_t decodeBudget = kMaxDecodeBytes)
      : budget_(decodeBudget) {}

  // The decoder the extension names (any letter case), and only that one;
  // the header is checked against the decode limits before anything is
  // decoded, and the decode waits for its memory in the shared budget.
  PictureRead Read(const std::string& path, Placement placement) const override;

  // How much of a file is read before its memory is reserved.
  static constexpr std::uint64_t kHeadBytes = 256 << 10;

 private:
  mutable MemoryBudget budget_;
};

}  // namespace tessellon
