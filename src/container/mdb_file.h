// SPDX-License-Identifier: GPL-3.0-or-later
// MDB.DAT: a 256-byte header, one 64-byte entry per game, a 64-byte zero
// end-of-list entry, then one 16384-byte picture block per game; every block
// but the end-of-list entry stored scrambled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "container/file_identity.h"
#include "container/game.h"
#include "container/reason_code.h"

namespace tessellon {

inline constexpr std::size_t kHeaderSize = 256;
inline constexpr std::size_t kHeaderCountOffset = 36;
inline constexpr std::size_t kHeaderPictureOffsetOffset = 40;
// The fixed start of every header the writer builds; bytes 0-3 and 36-43 are
// replaced by the checksum, the game count and the offset of the first picture.
inline constexpr std::array<std::uint8_t, 48> kMdbHeaderTemplate{
    0,    0,    0,    0,                             // checksum
    0xAA, 0xCF, 0xBE, 0x55, 0x55, 0xEB, 0xFC, 0xAA,  // fixed bytes
    'C',  'S',  'Z',  '_',  'R',  'K',  '0',  '2',
    'V',  '1',  '0',  '0',  0x00, 0x01, 0x00, 0x00,  // header length 256
    120,  0,                                         // picture width
    112,  0,                                         // picture height
    0x00, 0x40, 0x00, 0x00,                          // picture block length 16384
    0,    0,    0,    0,                             // game count
    0,    0,    0,    0,                             // offset of the first picture block
    0,    0,    0,    0};
// The count is read back as 16 bits, so no file may hold more games.
inline constexpr std::uint32_t kMaxGamesInFile = 65535;

inline constexpr std::uint64_t MdbFileSize(std::uint64_t games) {
  return kHeaderSize + kEntrySize * (games + 1) + kPictureBlockSize * games;
}

enum MdbReadResult : int { MdbReadOk = 0, MdbReadInvalid = 1, MdbReadError = 2 };

struct MdbReadOutcome {
  MdbReadResult result = MdbReadError;
  std::string reason;  // why the file is invalid or unreadable; empty for MdbReadOk
  // The file that ReadMdbFile read, as it was when opened.
  std::optional<FileIdentity> identity;
  CodedReason coded;  // `reason` as a code

  bool Ok() const { return result == MdbReadOk; }
};

// Reads the bytes of a whole file into library.Games. FilePath and Modified are not touched. The
// picture blocks are all checked, then kept in one copy of their stored form until a game's picture
// is needed. On any result but MdbReadOk, Games is left empty: a failed read never leaves part of a
// file in the library.
MdbReadOutcome ParseMdb(std::span<const std::uint8_t> bytes, GameLibrary& library);

// Picture bytes a list may hold in memory from its open: lists up to this
// size keep what they show whatever another program does to the file.
inline constexpr std::uint64_t kHeldPictureBytes = 256ull << 20;

struct MdbReadOptions {
  // A list whose picture blocks take at most this many bytes keeps them in
  // memory and lets go of the file; a larger one leaves them in the file.
  std::uint64_t heldPictureBytes = kHeldPictureBytes;
};

// Reads the file at path, as ParseMdb. The picture blocks pass through a
// small buffer to be checked; those of a list above options.heldPictureBytes
// stay in the file, which is opened again by its path for each read (never
// held open between them) and must still be the file read at open.
// Anything but a regular file (a FIFO, a device, a folder) is refused without
// waiting on it (MdbReadError).
MdbReadOutcome ReadMdbFile(const std::string& path, GameLibrary& library,
                           const MdbReadOptions& options = {});

// --- A list whose file the host reads in pieces (the page: a browser's File) ---

// The most bytes the header and the entries of a list can take: a host reads
// this much of the file's start (or the whole of a shorter file) first.
inline constexpr std::uint64_t kMaxListStart = kHeaderSize + kEntrySize * (kMaxGamesInFile + 1ull);

// What the check of one stored picture block found: the checksum word it
// carries and the checksum of its plain bytes. A block changed in place since
// shows up as a difference in either.
struct StoredBlockFacts {
  std::uint32_t stored = 0;
  std::uint32_t plain = 0;

  bool operator==(const StoredBlockFacts&) const = default;
  bool ChecksumRight() const { return stored == plain; }
};

// Reads up to `size` bytes at `offset` of the list's file into `into`.
// Returns how many came (fewer only at the end of the file), or -1 with the
// host's reason in `reason`.
using ListFileReader = std::function<long long(std::uint8_t* into, std::size_t size,
                                               std::uint64_t offset, std::string& reason)>;

// The picture blocks of a list whose file the host reads, left there and
// read through the host's reader when a game's picture is needed. Until the
// host has checked every block (SetFacts) a block is taken as it comes;
// afterwards a block that is no longer the one checked is a changed one.
class ReaderStore final : public PictureStore {
 public:
  ReaderStore(ListFileReader reader, std::uint64_t firstPicture, std::uint32_t count);

  BlockRead ReadStored(std::uint32_t index, PictureBytes stored,
                       bool acceptChanged = false) const override;
  bool StoredChecksumRight(std::uint32_t index) const override;

  void SetFacts(std::vector<StoredBlockFacts> facts);
  // Keeps stored blocks first .. first + n - 1 in memory (n whole blocks in
  // `stored`), as the host's check reads them; once every block is kept the
  // file is read no more, whatever becomes of it.
  void Keep(std::uint32_t first, std::span<const std::uint8_t> stored);
  bool Held() const { return kept_ == count_ && count_ != 0; }
  bool Checked() const { return !facts_.empty() || count_ == 0; }
  // Only once Checked.
  const StoredBlockFacts& Facts(std::uint32_t index) const { return facts_[index]; }
  std::uint32_t Count() const { return count_; }
  std::uint64_t Offset(std::uint32_t index) const {
    return firstPicture_ + kPictureBlockSize * std::uint64_t{index};
  }

 private:
  ListFileReader reader_;
  std::uint64_t firstPicture_;
  std::uint32_t count_;
  std::vector<StoredBlockFacts> facts_;
  std::unique_ptr<std::uint8_t[]> held_;
  std::uint32_t kept_ = 0;
};

// How the start of a list came out: on success `games` holds the entries and
// the picture blocks to check are `count` blocks from `firstPicture`.
struct MdbListStart {
  MdbReadOutcome outcome;
  std::uint64_t firstPicture = 0;
  std::uint32_t count = 0;
};
// The first step of reading a list handed over in pieces: `start` is the
// file's first bytes (kMaxListStart of them, or the whole of a shorter file)
// and `fileSize` its whole size. Refuses what ReadMdbFile refuses before it
// reaches the picture blocks; on any refusal `games` is left empty.
MdbListStart ReadMdbStart(std::span<const std::uint8_t> start, std::uint64_t fileSize,
                          std::vector<Game>& games);

// The check that an open makes of every picture block: `stored` holds whole
// stored blocks, one StoredBlockFacts each goes into `facts`. Returns how
// many blocks lack the picture signature.
std::size_t CheckPictureBlocks(std::span<const std::uint8_t> stored,
                               std::span<StoredBlockFacts> facts);

// The outcome of an open whose check found `bad` of `count` blocks without
// the picture signature: the refusal ReadMdbFile gives, or success.
MdbReadOutcome PictureBlocksOutcome(std::size_t bad, std::size_t count);

// The stored form as SerializeMdb hands it to `sink`, except that runs of
// blocks lying checked and unchanged in `store`'s file, with right checksums,
// go to `range` as (offset, length) in that file, for a host that copies them
// unread; a store that holds its blocks in memory gives them as bytes. Stops and returns false as
// soon as either does, or as a block that must be read cannot be (`failure` then says why).
bool SerializeMdbWithRanges(const GameLibrary& library,
                            const std::function<bool(std::span<const std::uint8_t>)>& sink,
                            const ReaderStore& store,
                            const std::function<bool(std::uint64_t, std::uint64_t)>& range,
                            BlockRead& failure);

// After the stored form of `games` (SerializeMdbWithRanges with `old`) was
// written whole to a new file, which `reader` reads: a store of that file,
// checked already (every block's facts follow from what was written), and
// every game's picture left there. `newIndexOf` gets, for each block of
// `old`, its place in the new file, or -1 when the list no longer has it.
std::shared_ptr<ReaderStore> MoveIntoWrittenFile(std::vector<Game>& games, const ReaderStore& old,
                                                 ListFileReader reader,
                                                 std::vector<std::int64_t>& newIndexOf);

// A game whose picture is still in the opened file but no longer the one
// read at open (another program changed the file in place), with what a
// save that takes changed pictures stores for it.
struct ChangedPicture {
  std::uint32_t game = 0;  // its index in the library
  // True when the block still holds a picture and is taken as it is now;
  // false when it is gone, unreadable or no picture: a black one is stored.
  bool takenAsNow = false;
};
// Every such game of the library, in list order; reads each picture still
// in a file.
std::vector<ChangedPicture> FindChangedPictures(const GameLibrary& library);

// The stored form of the library, handed to `sink` in pieces of at most
// 512 KiB so that a large list is never held twice; stops and returns false
// as soon as the sink does. The library is not changed.
bool SerializeMdb(const GameLibrary& library,
                  const std::function<bool(std::span<const std::uint8_t>)>& sink);
// The same into one buffer.
std::vector<std::uint8_t> SerializeMdb(const GameLibrary& library);

// What the header of a stored file says, for a person checking a file.
struct MdbHeaderInfo {
  bool checksumMatches = false;
  bool signatureMatches = false;  // bytes 4-23 as every writer makes them
  std::uint32_t headerLength = 0;
  std::uint16_t pictureWidth = 0;
  std::uint16_t pictureHeight = 0;
  std::uint32_t pictureBlockLength = 0;
  std::uint32_t countField = 0;  // all 32 bits as stored
  std::uint32_t gameCount = 0;   // the low 16 bits: the count a reader takes
  std::uint32_t firstPictureOffset = 0;
  bool usualPictureOffset = false;  // right after the end-of-list entry
};
// Nothing when fewer than a header's bytes are given.
std::optional<MdbHeaderInfo> InspectMdbHeader(std::span<const std::uint8_t> bytes);

struct MdbBlockCheck {
  bool entryChecksumMatches = false;
  bool pictureChecksumMatches = false;
};
// The checksum check of every game's stored entry and picture block, in game
// order, for the games whose blocks the bytes hold completely.
std::vector<MdbBlockCheck> CheckMdbChecksums(std::span<const std::uint8_t> bytes);

// InspectMdbHeader and CheckMdbChecksums of the file at path, read through a
// small buffer.
struct MdbFileReport {
  enum Kind { Read, Unreadable };
  Kind kind = Read;
  std::string reason;                   // the system's reason when Unreadable
  std::optional<MdbHeaderInfo> header;  // nothing when the file is shorter than a header
  std::vector<MdbBlockCheck> checks;
};
MdbFileReport InspectMdbFile(const std::string& path);

struct MdbWriteOutcome {
  enum Kind {
    Written,
    CreateFailure,  // nothing written: the file (or the kept original) could not be created
    WriteFailure,   // writing, syncing or replacing failed; the old file is untouched
    TooManyGames,   // more games than the 16-bit count can read back; nothing written
    // A picture block in the opened file is no longer the one read at open
    // (another program changed the file in place); nothing written.
    SourceChanged,
  };
  Kind kind = Written;
  std::string reason;  // the system's description, when not Written
  CodedReason coded;   // `reason` as a code
  // Why the replaced file could not be kept in the history, when Written
  // without it; empty otherwise.
  std::string historyNotKept{};
  // When Written and some game's picture lay in a list's file: the saved
  // file's picture blocks, for TakePicturesFromSavedFile.
  std::shared_ptr<const PictureStore> savedPictures{};

  bool Ok() const { return kind == Written; }
};

struct MdbSaveOptions {
  // Where the list a save replaces is kept (KeepInHistory); empty for
  // nowhere. A copy that cannot be made there does not stop the save.
  std::string historyFolder{};
  // The first save over an existing MDB.DAT copies it to MDB.DAT.orig
  // beside it, so that the console's own list can always be had back.
  bool keepOriginal = true;
  // Pictures still in the opened file that another program changed in place
  // are taken as they are now when they still hold a picture, and stored
  // black when not (FindChangedPictures tells which); otherwise such a
  // picture stops the save.
  bool takeChangedPictures = false;
};

// The name of the kept original beside path.
std::string OriginalCopyPath(const std::string& path);

// Writes the library's games to path without changing the library: pictures
// still in the opened file are copied from there, unchanged runs of them
// inside the kernel where the file system's times show that no byte was
// written since open; elsewhere every block is checked as it is copied. The new
// file is written beside the target and renamed over it only when complete,
// so a failure leaves any existing file exactly as it was. With keepOriginal,
// an MDB.DAT (any letter case) that has no MDB.DAT.orig beside it is first
// copied there; a copy that fails stops the save with its reason, and an
// MDB.DAT.orig that is not a regular file (a folder, a link) is neither
// followed nor replaced: the save is refused.
MdbWriteOutcome WriteMdbFile(const GameLibrary& library, const std::string& path,
                             const MdbSaveOptions& options = {});

// After `written` saved `library`: the games whose pictures lay in a list's
// file take them from the saved file, so that nothing refers to a file the
// save replaced (each game's block there is the one of its place).
void TakePicturesFromSavedFile(GameLibrary& library, const MdbWriteOutcome& written);
// Whether the game's picture is still a block of a list's file rather than
// in memory (its own, or held from a small list).
bool PictureLiesInListFile(const Game& game);

// Why a list of `games` games cannot be stored (more than its file can
// count), or nothing when it can.
std::optional<std::string> StoreRefusal(std::size_t games);

// Builds the plain header for a list of `count` games.
std::array<std::uint8_t, kHeaderSize> BuildMdbHeader(std::uint32_t count);

}  // namespace tessellon
