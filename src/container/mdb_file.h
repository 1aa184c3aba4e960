// MDB.DAT: a 256-byte header, one 64-byte entry per game, a 64-byte zero
// end-of-list entry, then one 16384-byte picture block per game; every block
// but the end-of-list entry stored scrambled.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "container/game.h"

namespace tessellon {

inline constexpr std::size_t kHeaderSize = 256;
inline constexpr std::size_t kHeaderCountOffset = 36;
inline constexpr std::size_t kHeaderPictureOffsetOffset = 40;
// The fixed start of every header the writer builds; bytes 0-3 and 36-43 are
// replaced by the checksum, the game count and the offset of the first picture.
inline constexpr std::array<std::uint8_t, 48> kMdbHeaderTemplate{
    0, 0, 0, 0,                                      // checksum
    0xAA, 0xCF, 0xBE, 0x55, 0x55, 0xEB, 0xFC, 0xAA,  // fixed bytes
    'C', 'S', 'Z', '_', 'R', 'K', '0', '2', 'V', '1', '0', '0',
    0x00, 0x01, 0x00, 0x00,  // header length 256
    120, 0,                  // picture width
    112, 0,                  // picture height
    0x00, 0x40, 0x00, 0x00,  // picture block length 16384
    0, 0, 0, 0,              // game count
    0, 0, 0, 0,              // offset of the first picture block
    0, 0, 0, 0};
// The count is read back as 16 bits, so no file may hold more games.
inline constexpr std::uint32_t kMaxGamesInFile = 65535;

inline constexpr std::uint64_t MdbFileSize(std::uint64_t games) {
  return kHeaderSize + kEntrySize * (games + 1) + kPictureBlockSize * games;
}

enum MdbReadResult : int { MdbReadOk = 0, MdbReadInvalid = 1, MdbReadError = 2 };

// Reads the file named by library.FilePath into Games. FilePath, Modified and
// SelectedIndex are not touched. On any result but MdbReadOk, Games is left
// empty: a failed read never leaves part of a file in the library.
MdbReadResult ReadMdbFile(GameLibrary& library);

struct MdbWriteOutcome {
  enum Kind {
    Written,
    CreateFailure,  // the file could not be created; `reason` is the system's description
    WriteFailure,   // writing, syncing or replacing failed; the old file is untouched
    TooManyGames,   // more games than the 16-bit count can read back; nothing written
  };
  Kind kind = Written;
  std::string reason;

  bool Ok() const { return kind == Written; }
};

// Writes the library's games to path without changing the library. The new
// file is written beside the target and renamed over it only when complete,
// so a failure leaves any existing file exactly as it was.
MdbWriteOutcome WriteMdbFile(const GameLibrary& library, const std::string& path);

// Builds the plain header for a list of `count` games.
std::array<std::uint8_t, kHeaderSize> BuildMdbHeader(std::uint32_t count);

}  // namespace tessellon
