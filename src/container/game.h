// SPDX-License-Identifier: GPL-3.0-or-later
// The game record and the list of games a list file holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessellon {

inline constexpr std::size_t kEntrySize = 64;
inline constexpr std::size_t kPictureBlockSize = 16384;
inline constexpr std::size_t kGameSize = kEntrySize + kPictureBlockSize;  // 16448
inline constexpr std::size_t kNameAreaOffset = 4;
inline constexpr std::size_t kNameAreaSize = 56;  // bytes 4-59 of an entry
inline constexpr std::size_t kPictureDataLengthOffset = 60;
// Leading bytes of a picture block that carry picture data:
// checksum and signature (8) + palette (256) + tiles (10080).
inline constexpr std::uint32_t kPictureDataLength = 10344;
inline constexpr std::size_t kPictureSignatureOffset = 4;
inline constexpr std::array<std::uint8_t, 4> kPictureSignature{'0', '1', '0', '1'};

using EntryBytes = std::span<std::uint8_t, kEntrySize>;
using ConstEntryBytes = std::span<const std::uint8_t, kEntrySize>;
using PictureBytes = std::span<std::uint8_t, kPictureBlockSize>;
using ConstPictureBytes = std::span<const std::uint8_t, kPictureBlockSize>;

// One game exactly as it stands in MDB.DAT once the scrambling is taken off:
// the 64-byte entry followed by the 16384-byte picture block. Bytes 0-3 of
// each block are recomputed by the writer and mean nothing in memory.
struct Game {
  std::array<std::uint8_t, kGameSize> bytes{};

  EntryBytes Entry() { return EntryBytes(bytes.data(), kEntrySize); }
  ConstEntryBytes Entry() const { return ConstEntryBytes(bytes.data(), kEntrySize); }
  PictureBytes Picture() { return PictureBytes(bytes.data() + kEntrySize, kPictureBlockSize); }
  ConstPictureBytes Picture() const {
    return ConstPictureBytes(bytes.data() + kEntrySize, kPictureBlockSize);
  }
};
static_assert(sizeof(Game) == kGameSize, "Game must be a plain 16448-byte record");

inline constexpr const char* kDefaultGameName = "NewGame";

// The one document of a run. SelectedIndex is -1 or an index that was valid
// when it was set; callers test 0 <= SelectedIndex < Count before using it.
struct GameLibrary {
  std::vector<Game> Games;
  std::string FilePath;
  bool Modified = false;
  std::int32_t SelectedIndex = -1;

  std::uint32_t Count() const { return static_cast<std::uint32_t>(Games.size()); }
  // True when SelectedIndex names an existing game.
  bool HasSelection() const {
    return SelectedIndex >= 0 && static_cast<std::uint32_t>(SelectedIndex) < Count();
  }
};

// Zeroes a picture block and writes the "0101" signature: a valid block that
// decodes to an all-black picture.
void BlankPictureBlock(PictureBytes block);

}  // namespace tessellon
