// SPDX-License-Identifier: GPL-3.0-or-later
// A list whose file a host reads in pieces (the page's File): the same
// refusals as a whole read, pictures read only when needed, and a save that
// leaves unchanged pictures for the host to copy unread.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/scramble.h"
#include "support/sample_library.h"

namespace tessellon {
namespace {

using testing::SampleLibrary;
using Bytes = std::vector<std::uint8_t>;

// Counts back from the end of the file, where the picture blocks lie. With 4 games, game 1 starts
// three blocks before the end. The game must be below the count.
std::uint64_t BlockOffset(std::size_t count, std::size_t game) {
  return MdbFileSize(count) - kPictureBlockSize * (count - game);
}

// The file as a host holds it, counting the bytes it is asked for.
struct HostFile {
  Bytes bytes;
  // Only reads through Reader() are counted. Tests that take slices of bytes directly leave it
  // alone, which is how they tell the store's reads from their own.
  std::uint64_t bytesRead = 0;
  // May be set after the list is open: the reader looks at it on each call.
  bool refuses = false;

  // The returned function keeps a pointer to this object, so the HostFile must stay in place for
  // as long as a store made from it is read. Later changes to bytes are seen by the next read.
  ListFileReader Reader() {
    return [this](std::uint8_t* into, std::size_t size, std::uint64_t offset,
                  std::string& reason) -> long long {
      if (refuses) {
        reason = "the browser refused";
        return -1;
      }
      // A read at or past the end gives 0, and one that crosses the end gives only what is left.
      // Only a refusal gives -1 and a reason.
      if (offset >= bytes.size()) return 0;
      const std::size_t got = std::min<std::uint64_t>(size, bytes.size() - offset);
      std::copy_n(bytes.begin() + static_cast<long>(offset), got, into);
      bytesRead += got;
      return static_cast<long long>(got);
    };
  }
};

// Reads `bytes` as the page does: the start, then the blocks checked in
// pieces of `piece` blocks. The store is returned for a list that opened.
std::shared_ptr<ReaderStore> ReadInPieces(HostFile& file, GameLibrary& library,
                                          MdbReadOutcome& outcome, std::size_t piece = 3) {
  const Bytes& bytes = file.bytes;
  const std::size_t startSize = std::min<std::uint64_t>(bytes.size(), kMaxListStart);
  // The start is handed over together with the size of the whole file, so a wrong length can be
  // refused before any picture is looked at.
  const MdbListStart start =
      ReadMdbStart(std::span(bytes.data(), startSize), bytes.size(), library.Games);
  outcome = start.outcome;
  if (!outcome.Ok()) return nullptr;
  std::vector<StoredBlockFacts> facts(start.count);
  std::size_t bad = 0;
  // The last piece may be smaller: 7 blocks in pieces of 3 are checked as 3, 3 and 1.
  for (std::size_t first = 0; first < start.count; first += piece) {
    const std::size_t blocks = std::min<std::size_t>(piece, start.count - first);
    const auto at =
        bytes.begin() + static_cast<long>(start.firstPicture + first * kPictureBlockSize);
    const Bytes stored(at, at + static_cast<long>(blocks * kPictureBlockSize));
    // Each piece writes its facts at its own blocks' positions, so facts[i] describes block i. Bad
    // blocks are added up over the pieces, because the outcome reports the total, as a whole read
    // does.
    bad += CheckPictureBlocks(stored, std::span(facts).subspan(first, blocks));
  }
  outcome = PictureBlocksOutcome(bad, start.count);
  if (!outcome.Ok()) {
    // The entries were already filled in by ReadMdbStart. A refused list must leave no games, as a
    // whole read leaves none.
    library.Games.clear();
    return nullptr;
  }
  auto store = std::make_shared<ReaderStore>(file.Reader(), start.firstPicture, start.count);
  store->SetFacts(std::move(facts));
  // The games share one store, and each is tied to its block's number in the file. Moving a game
  // in the list therefore doesn't change which block it stands for.
  for (std::uint32_t i = 0; i < start.count; ++i) library.Games[i].SetStoredPicture(store, i);
  return store;
}

// The stored form with the host's part done: every range filled from the file.
Bytes SavedThroughRanges(const GameLibrary& library, const ReaderStore& store, const Bytes& file,
                         std::uint64_t* rangeBytes = nullptr) {
  // Both callbacks append to the same buffer in the order they are called, so the result is the
  // saved file only if pieces and ranges arrive in file order. The file passed in must be the one
  // the store was opened on, since the offsets refer to it.
  Bytes out;
  BlockRead failure;
  const bool ok = SerializeMdbWithRanges(
      library,
      [&](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
      },
      store,
      [&](std::uint64_t offset, std::uint64_t length) {
        out.insert(out.end(), file.begin() + static_cast<long>(offset),
                   file.begin() + static_cast<long>(offset + length));
        if (rangeBytes != nullptr) *rangeBytes += length;
        return true;
      },
      failure);
  // EXPECT is used because ASSERT can't be used in a function that returns a value.
  EXPECT_TRUE(ok) << failure.reason;
  return out;
}

// Replaces the last character of one block's signature. The block is unscrambled, changed and
// scrambled again, so the signature is wrong in a properly stored block. The bytes are taken by
// value, so calls can be nested to spoil several blocks.
Bytes WithBlockSignature(Bytes bytes, std::size_t count, std::size_t game, char last) {
  const auto at = bytes.begin() + static_cast<long>(BlockOffset(count, game));
  Bytes block(at, at + kPictureBlockSize);
  UnscrambleBlock(block, kPictureBlockSize);
  block[7] = static_cast<std::uint8_t>(last);
  ScrambleBlock(block, 4, 4, kPictureBlockSize, kPictureBlockSize);
  std::copy(block.begin(), block.end(), at);
  return bytes;
}

// ParseMdb sets the expected result, reason, code and first figure for each file, and reading in
// pieces must match all of them.
TEST(PiecesRead, EveryFileIsRefusedOrReadExactlyAsAWholeRead) {
  const Bytes valid = SerializeMdb(SampleLibrary(7));
  Bytes trailing = valid;
  trailing.push_back(0);
  // Games 1 and 6 fall in different pieces (blocks 0 to 2 and block 6), so the reported count is
  // right only if it is summed over the pieces.
  Bytes twoBad = WithBlockSignature(WithBlockSignature(valid, 7, 1, '0'), 7, 6, '2');
  Bytes noSignature = valid;
  noSignature[5] ^= 0x10;
  const std::pair<const char*, Bytes> cases[] = {
      {"valid", valid},
      {"empty list", SerializeMdb(SampleLibrary(0))},
      {"empty file", Bytes{}},
      {"255 bytes", Bytes(255, 0)},
      {"no header signature", noSignature},
      {"ends inside the entries", Bytes(valid.begin(), valid.begin() + 400)},
      {"ends inside the last block", Bytes(valid.begin(), valid.end() - 1)},
      {"a byte past the list", trailing},
      {"two blocks without the picture signature", twoBad},
  };
  for (const auto& [label, bytes] : cases) {
    GameLibrary whole;
    const MdbReadOutcome expected = ParseMdb(bytes, whole);
    HostFile file{bytes};
    // The library starts with two games, so a refused or empty file must also clear what was there
    // before.
    GameLibrary pieces = SampleLibrary(2);
    MdbReadOutcome outcome;
    ReadInPieces(file, pieces, outcome);
    EXPECT_EQ(outcome.result, expected.result) << label;
    EXPECT_EQ(outcome.reason, expected.reason) << label;
    EXPECT_EQ(outcome.coded.code, expected.coded.code) << label;
    EXPECT_EQ(outcome.coded.figures[0], expected.coded.figures[0]) << label;
    EXPECT_EQ(file.bytesRead, 0u) << label << ": the open read no picture through the store";
    ASSERT_EQ(pieces.Count(), whole.Count()) << label;
    for (std::size_t i = 0; i < whole.Count(); ++i) {
      EXPECT_TRUE(pieces.Games[i] == whole.Games[i]) << label << ", game " << i;
    }
  }
}

// The same changes are made to a list read in pieces and to one held in memory, and both must be
// saved as the same bytes. The two counters then show how each picture got there: copied by the
// host or read through the store.
TEST(PiecesRead, ASaveCopiesUnchangedPicturesUnreadAndStoresWhatAHeldListStores) {
  constexpr std::size_t kCount = 12;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> file;
    std::function<void(GameLibrary&)> change;
    std::uint64_t unreadBlocks;  // blocks the host copies
    std::uint64_t readBlocks;    // blocks the save reads through the store
  };
  // A generic lambda, so that it fits both the change to the file and the change to the library.
  const auto none = [](auto&) {};
  const Case cases[] = {
      {"untouched", none, none, kCount, 0},
      {"moved and deleted", none,
       [](GameLibrary& l) {
         MoveGame(l, 0, kNoIndex);
         MoveGame(l, 9, 2);
         DeleteGame(l, 5);
       },
       kCount - 1, 0},
      {"one picture changed", none, [](GameLibrary& l) { l.Games[4].Picture()[300] ^= 0x3F; },
       kCount - 1, 0},
      {"games added", none,
       [](GameLibrary& l) {
         // The two new pictures come from memory, so the host still copies all 12 old blocks.
         InsertGame(l, 3, "New");
         AddGame(l, "Last");
       },
       kCount, 0},
      // A wrong checksum word in the file: the block is stored with the right one.
      {"a wrong checksum in the file", [](Bytes& b) { b[BlockOffset(kCount, 6) + 2] ^= 0x55; },
       none, kCount - 1, 1},
  };
  for (const Case& c : cases) {
    HostFile file{SerializeMdb(SampleLibrary(kCount, 3))};
    c.file(file.bytes);
    GameLibrary library;
    MdbReadOutcome outcome;
    const std::shared_ptr<ReaderStore> store = ReadInPieces(file, library, outcome);
    ASSERT_TRUE(outcome.Ok()) << c.name << ": " << outcome.reason;
    GameLibrary held;
    ASSERT_TRUE(ParseMdb(file.bytes, held).Ok());
    c.change(library);
    c.change(held);
    // Taken after the changes, because changing one byte of a stored picture first has to read its
    // block. Only reads made by the save itself are counted below.
    const std::uint64_t readBefore = file.bytesRead;
    std::uint64_t rangeBytes = 0;
    EXPECT_EQ(SavedThroughRanges(library, *store, file.bytes, &rangeBytes), SerializeMdb(held))
        << c.name;
    EXPECT_EQ(rangeBytes, c.unreadBlocks * kPictureBlockSize) << c.name;
    EXPECT_EQ(file.bytesRead - readBefore, c.readBlocks * kPictureBlockSize) << c.name;
  }
}

TEST(PiecesRead, APictureIsReadWhenNeededAndABlockChangedSinceTheCheckIsSaid) {
  HostFile file{SerializeMdb(SampleLibrary(4, 5))};
  const GameLibrary original = SampleLibrary(4, 5);
  GameLibrary library;
  MdbReadOutcome outcome;
  ASSERT_NE(ReadInPieces(file, library, outcome), nullptr);

  PictureBlock block;
  ASSERT_TRUE(library.Games[2].ReadPicture(block).Ok());
  // Opening the list read nothing through the store, so the count is exactly this one block.
  EXPECT_EQ(file.bytesRead, kPictureBlockSize) << "one block, the one asked for";
  // The comparison starts at byte 4, past the checksum word.
  EXPECT_TRUE(std::equal(block.begin() + 4, block.end(), original.Games[2].Picture().begin() + 4));

  // Another program writes game 0's block over game 1's.
  std::copy_n(file.bytes.begin() + static_cast<long>(BlockOffset(4, 0)), kPictureBlockSize,
              file.bytes.begin() + static_cast<long>(BlockOffset(4, 1)));
  // Game 0's block is valid in itself. Only the facts noted when the list was opened show that it
  // isn't the block checked for game 1.
  EXPECT_EQ(library.Games[1].ReadPicture(block).kind, BlockRead::Changed);
  const std::vector<ChangedPicture> changed = FindChangedPictures(library);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].game, 1u);

  file.refuses = true;
  // A host that won't read is told apart from a block that has changed, and its own reason is
  // passed on.
  const BlockRead refused = library.Games[3].ReadPicture(block);
  EXPECT_EQ(refused.kind, BlockRead::Unreadable);
  EXPECT_EQ(refused.reason, "the browser refused");
}

TEST(PiecesRead, BlocksKeptAsTheyAreCheckedFreeTheListFromItsFile) {
  constexpr std::size_t kCount = 5;
  HostFile file{SerializeMdb(SampleLibrary(kCount, 2))};
  const Bytes opened = file.bytes;
  GameLibrary library;
  MdbReadOutcome outcome;
  const std::shared_ptr<ReaderStore> store = ReadInPieces(file, library, outcome);
  ASSERT_NE(store, nullptr);
  // In two pieces, the later one first, as workers may finish.
  const auto blocks = [&](std::size_t first, std::size_t n) {
    const auto at = opened.begin() + static_cast<long>(BlockOffset(kCount, first));
    return Bytes(at, at + static_cast<long>(n * kPictureBlockSize));
  };
  store->Keep(3, blocks(3, 2));
  // The store counts as held only when every block is in. Blocks 3 and 4 alone are not enough.
  EXPECT_FALSE(store->Held());
  store->Keep(0, blocks(0, 3));
  ASSERT_TRUE(store->Held());

  // From here any read through the store fails, so the save below can succeed only from the kept
  // blocks.
  file.refuses = true;
  GameLibrary held;
  ASSERT_TRUE(ParseMdb(opened, held).Ok());
  MoveGame(library, 4, 0);
  MoveGame(held, 4, 0);
  std::uint64_t rangeBytes = 0;
  EXPECT_EQ(SavedThroughRanges(library, *store, opened, &rangeBytes), SerializeMdb(held));
  EXPECT_EQ(rangeBytes, 0u) << "nothing left for the host to copy from the file";
  EXPECT_EQ(file.bytesRead, 0u);
}

}  // namespace
}  // namespace tessellon
