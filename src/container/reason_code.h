// SPDX-License-Identifier: GPL-3.0-or-later
// Why something failed, as a code beside the English sentence that results
// carry: a front end says the code in its own language and falls back on the
// sentence for a code it has no text for.
#pragma once

#include <cstdint>
#include <string>

namespace tessellon {

enum class ReasonCode : std::uint16_t {
  None = 0,  // only the English sentence says why (a decoder's own complaint, ...)
  System,    // the system's error number says why
  // A file that is no MDB.DAT, and why.
  ListShorterThanHeader,
  ListWithoutSignature,
  ListShorterThanCount,  // figures[0]: the games the header lists
  ListTrailingBytes,     // figures[0]: the bytes after the list
  ListEndsInEntries,
  ListEndsInPictures,
  ListBadPictureBlocks,  // figures[0] of figures[1] blocks lack the picture signature
  // The limit of the 16-bit game count.
  TooManyGames,  // figures[0]: the games the list has
  ListFull,      // an addition would pass the limit
  // Files the program will not read or replace.
  NotRegularFile,
  HardLinks,
  // Pictures.
  PictureTooLarge,     // more to decode than a picture may take
  PictureUnreadable,   // damaged, truncated or not of the type its name says
  PictureUnknownType,  // the name shows no picture type the program reads
  PictureTooSmall,     // figures[0] x figures[1], below 120 x 112
};

struct CodedReason {
  ReasonCode code = ReasonCode::None;
  int systemError = 0;  // System: errno
  std::uint64_t figures[2] = {0, 0};

  static CodedReason OfSystem(int error) { return {ReasonCode::System, error, {0, 0}}; }
  static CodedReason Of(ReasonCode code, std::uint64_t first = 0, std::uint64_t second = 0) {
    return {code, 0, {first, second}};
  }
};

// The system's own sentence for an error number.
std::string SystemErrorText(int error);

}  // namespace tessellon
