// SPDX-License-Identifier: GPL-3.0-or-later
// The game record and the list of games a list file holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "container/reason_code.h"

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

using PictureBlock = std::array<std::uint8_t, kPictureBlockSize>;

// How reading a picture block kept in its file went.
struct BlockRead {
  enum Kind {
    Intact,      // the block as it was at open
    Changed,     // the file no longer holds the block that was read at open
    Unreadable,  // reading failed; `reason` is the system's
  };
  Kind kind = Intact;
  std::string reason;
  CodedReason coded;  // `reason` as a code

  bool Ok() const { return kind == Intact; }
};

// The picture blocks of an opened list, left where they are (the file, opened
// again for each read, or bytes in memory) until a game's picture is needed.
// Reads are safe from several threads at once.
class PictureStore {
 public:
  virtual ~PictureStore() = default;
  // The stored (scrambled) bytes of block `index`, checked to be those that
  // were there at open; with `acceptChanged`, a block changed since that
  // still carries the picture signature is taken as it is now.
  virtual BlockRead ReadStored(std::uint32_t index, PictureBytes stored,
                               bool acceptChanged = false) const = 0;
  // The same, unscrambled.
  BlockRead Read(std::uint32_t index, PictureBytes plain) const;
  // True when the block's stored checksum is the one a writer computes, so
  // that its stored bytes can be copied into a new file as they are.
  virtual bool StoredChecksumRight(std::uint32_t index) const = 0;
};

// One game: the 64-byte entry and the 16384-byte picture block, exactly as in
// MDB.DAT once the scrambling is taken off. Bytes 0-3 of each block are
// recomputed by the writer and mean nothing in memory. The picture of a game
// read from a file stays in the file until it is read or changed; a copy of a
// game is a full copy.
class Game {
 public:
  Game() = default;
  Game(const Game& other);
  Game& operator=(const Game& other);
  Game(Game&&) noexcept = default;
  Game& operator=(Game&&) noexcept = default;

  EntryBytes Entry() { return EntryBytes(entry_.data(), kEntrySize); }
  ConstEntryBytes Entry() const { return ConstEntryBytes(entry_.data(), kEntrySize); }
  // The picture to change in place. A block still in its file is read first
  // (one that cannot be read becomes all zero); the game then holds its own.
  PictureBytes Picture();
  // The picture to look at. A block still in its file is read on first use
  // and kept (all zero when it cannot be read): not for several threads on
  // one game; they use ReadPicture.
  ConstPictureBytes Picture() const;
  // Reads the picture into `plain` without keeping it, and says whether the
  // block in the file is still the one read at open.
  BlockRead ReadPicture(PictureBytes plain) const;
  // An all-zero picture to fill, replacing the old one unread.
  PictureBytes NewPicture();
  // Makes the picture block `index` of `store`, left there until needed.
  void SetStoredPicture(std::shared_ptr<const PictureStore> store, std::uint32_t index);
  // A picture still in its store lets go of the copy kept after a look; a
  // picture of the game's own stays.
  void DropPictureCopy();

  // The block in its file this game's picture is, if it is one unchanged.
  const PictureStore* Store() const { return store_.get(); }
  std::uint32_t StoreIndex() const { return index_; }
  // Picture bytes held in memory by this game.
  std::size_t HeldBytes() const { return held_ ? kPictureBlockSize : 0; }

  bool operator==(const Game& other) const;

 private:
  PictureBlock& Hold() const;

  std::array<std::uint8_t, kEntrySize> entry_{};
  // The picture in memory: the game's own when store_ is null, else a copy of
  // the stored block kept after a look.
  mutable std::unique_ptr<PictureBlock> held_;
  std::shared_ptr<const PictureStore> store_;
  std::uint32_t index_ = 0;
};

inline constexpr const char* kDefaultGameName = "NewGame";

// A game list with the file it belongs to and whether it differs from that
// file. Which games are selected is the editor document's business.
struct GameLibrary {
  std::vector<Game> Games;
  std::string FilePath;
  bool Modified = false;

  std::uint32_t Count() const { return static_cast<std::uint32_t>(Games.size()); }
};

// Zeroes a picture block and writes the "0101" signature: a valid block that
// decodes to an all-black picture.
void BlankPictureBlock(PictureBytes block);

}  // namespace tessellon
