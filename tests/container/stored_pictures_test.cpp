// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of an opened list stay in its file until they are needed: what a
// save writes, and what happens when another program touches the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "support/sample_library.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::ReadBytes;
using testing::SampleLibrary;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;

std::uint64_t BlockOffset(std::size_t count, std::size_t game) {
  return MdbFileSize(count) - kPictureBlockSize * (count - game);
}

// Writes `bytes` over the file at `offset`, as a program that edits in place.
void WriteInPlace(const std::string& path, std::uint64_t offset, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// A list small enough to hold its pictures, and one that leaves them in its file.
const MdbReadOptions kHeld{};
const MdbReadOptions kInFile{0};

// Every picture taken into memory: the games as a list built in memory holds them.
GameLibrary HeldCopy(const GameLibrary& library) {
  GameLibrary held = library;
  for (Game& game : held.Games) game.Picture();
  return held;
}

TEST(StoredPictures, SavedBytesAreThoseOfTheSameListHeldInMemory) {
  constexpr std::size_t kCount = 40;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> file;          // how the file on disk differs
    std::function<void(GameLibrary&)> change;  // what the user did after opening
  };
  const auto none = [](auto&) {};
  const std::vector<Case> cases = {
      {"untouched", none, none},
      {"games moved and deleted", none,
       [](GameLibrary& l) {
         MoveGame(l, 0, kNoIndex);
         MoveGame(l, 20, 3);
         DeleteGame(l, 7);
       }},
      {"one picture changed", none, [](GameLibrary& l) { l.Games[5].Picture()[300] ^= 0x3F; }},
      {"games added among them", none,
       [](GameLibrary& l) {
         InsertGame(l, 10, "New");
         AddGame(l, "Last");
       }},
      // The high half of a block's checksum word wrong: the key (low half)
      // and so the picture stay, but a save writes the right checksum.
      {"wrong checksums in the file",
       [](Bytes& b) {
         b[BlockOffset(kCount, 3) + 2] ^= 0x55;
         b[BlockOffset(kCount, 4) + 3] ^= 0x01;
       },
       [](GameLibrary& l) { MoveGame(l, 3, 4); }},
  };
  for (const Case& c : cases) {
    for (const MdbReadOptions read : {kHeld, kInFile}) {
      TempDir dir;
      const std::string path = dir.File("list.dat");
      Bytes bytes = SerializeMdb(SampleLibrary(kCount, 1));
      c.file(bytes);
      WriteBytes(path, bytes);

      GameLibrary fromFile;
      ASSERT_TRUE(ReadMdbFile(path, fromFile, read).Ok()) << c.name;
      GameLibrary fromBytes;
      ASSERT_TRUE(ParseMdb(bytes, fromBytes).Ok()) << c.name;
      c.change(fromFile);
      c.change(fromBytes);
      const std::vector<std::uint8_t> expected = SerializeMdb(HeldCopy(fromFile));

      const std::string saved = dir.File("saved.dat");
      ASSERT_TRUE(WriteMdbFile(fromFile, saved).Ok()) << c.name;
      EXPECT_EQ(ReadBytes(saved), Bytes(expected.begin(), expected.end())) << c.name;
      EXPECT_EQ(SerializeMdb(fromBytes), expected) << c.name;
      // Saving over the opened file itself reads what it copies from the old one.
      ASSERT_TRUE(WriteMdbFile(fromFile, path).Ok()) << c.name;
      EXPECT_EQ(ReadBytes(path), Bytes(expected.begin(), expected.end())) << c.name;
    }
  }
}

// The file is opened again for each read: one another program replaced is
// refused with the reason, and none of its pictures is taken for the
// games read from the first, even when the save takes changed pictures.
TEST(StoredPictures, AFileReplacedMeanwhileIsRefusedAndNeverReadForTheGamesOpened) {
  TempDir dir;
  const std::string path = dir.File("list.dat");
  ASSERT_TRUE(WriteMdbFile(SampleLibrary(3, 1), path).Ok());
  GameLibrary library;
  ASSERT_TRUE(ReadMdbFile(path, library, kInFile).Ok());

  // Another program saves its own list the safe way: a new file renamed over.
  const std::string other = dir.File("other.dat");
  const GameLibrary theirs = SampleLibrary(3, 9);
  ASSERT_TRUE(WriteMdbFile(theirs, other).Ok());
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);

  PictureBlock block;
  const BlockRead read = library.Games[1].ReadPicture(block);
  EXPECT_EQ(read.kind, BlockRead::Changed);
  EXPECT_NE(read.reason.find(path), std::string::npos) << read.reason;
  EXPECT_NE(read.reason.find("replaced"), std::string::npos) << read.reason;
  const std::string copy = dir.File("copy.dat");
  EXPECT_EQ(WriteMdbFile(library, copy).kind, MdbWriteOutcome::SourceChanged);
  MdbSaveOptions taking;
  taking.takeChangedPictures = true;
  ASSERT_TRUE(WriteMdbFile(library, copy, taking).Ok());
  GameLibrary saved;
  ASSERT_TRUE(ReadMdbFile(copy, saved).Ok());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(std::equal(saved.Games[i].Picture().begin() + 4, saved.Games[i].Picture().end(),
                            theirs.Games[i].Picture().begin() + 4))
        << "game " << i << " took the other list's picture";
  }
}

// Descriptors of this process open on the file at `path`.
int DescriptorsOn(const std::string& path) {
  int open = 0;
  const std::string target = std::filesystem::canonical(path).string();
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(entry.path(), error);
    if (!error && (link == target || link == target + " (deleted)")) ++open;
  }
  return open;
}

// So that the card it lies on can be unmounted while the list is shown: no
// descriptor stays open after the open, a read, or a save over the file,
// and after the save the pictures come from the saved file.
TEST(StoredPictures, AListLeftInItsFileHoldsItOpenOnlyWhileItReadsOrSaves) {
  TempDir dir;
  const std::string path = dir.File("list.dat");
  const GameLibrary original = SampleLibrary(5, 1);
  ASSERT_TRUE(WriteMdbFile(original, path).Ok());
  GameLibrary library;
  ASSERT_TRUE(ReadMdbFile(path, library, kInFile).Ok());
  EXPECT_EQ(DescriptorsOn(path), 0) << "after the open";
  PictureBlock block;
  ASSERT_TRUE(library.Games[2].ReadPicture(block).Ok());
  EXPECT_EQ(DescriptorsOn(path), 0) << "after a read";

  MoveGame(library, 0, kNoIndex);
  const MdbWriteOutcome written = WriteMdbFile(library, path);
  ASSERT_TRUE(written.Ok()) << written.reason;
  TakePicturesFromSavedFile(library, written);
  EXPECT_EQ(DescriptorsOn(path), 0) << "after the save";
  // Another program's save after ours is noticed, never read from.
  for (std::size_t i = 0; i < library.Games.size(); ++i) {
    ASSERT_TRUE(library.Games[i].ReadPicture(block).Ok()) << i;
    const std::size_t was = i == library.Games.size() - 1 ? 0 : i + 1;
    EXPECT_TRUE(
        std::equal(block.begin() + 4, block.end(), original.Games[was].Picture().begin() + 4))
        << "game " << i;
  }
  const std::string other = dir.File("other.dat");
  ASSERT_TRUE(WriteMdbFile(SampleLibrary(5, 9), other).Ok());
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_EQ(library.Games[0].ReadPicture(block).kind, BlockRead::Changed);
}

TEST(StoredPictures, ABlockChangedInPlaceIsReportedAndNotSavedOverUnlessTaken) {
  TempDir dir;
  const std::string path = dir.File("list.dat");
  const GameLibrary original = SampleLibrary(3, 1);
  ASSERT_TRUE(WriteMdbFile(original, path).Ok());
  GameLibrary library;
  ASSERT_TRUE(ReadMdbFile(path, library, kInFile).Ok());

  // Another program writes game 0's picture over game 1's, in place.
  const Bytes stored = ReadBytes(path);
  const Bytes first(stored.begin() + static_cast<long>(BlockOffset(3, 0)),
                    stored.begin() + static_cast<long>(BlockOffset(3, 1)));
  WriteInPlace(path, BlockOffset(3, 1), first);
  const Bytes changed = ReadBytes(path);

  PictureBlock block;
  EXPECT_TRUE(library.Games[0].ReadPicture(block).Ok());
  const BlockRead read = library.Games[1].ReadPicture(block);
  EXPECT_EQ(read.kind, BlockRead::Changed);
  EXPECT_NE(read.reason.find(path), std::string::npos) << read.reason;

  const MdbWriteOutcome refused = WriteMdbFile(library, path);
  EXPECT_EQ(refused.kind, MdbWriteOutcome::SourceChanged);
  EXPECT_EQ(ReadBytes(path), changed);
  const std::string elsewhere = dir.File("elsewhere.dat");
  EXPECT_EQ(WriteMdbFile(library, elsewhere).kind, MdbWriteOutcome::SourceChanged);
  EXPECT_FALSE(std::filesystem::exists(elsewhere));

  // Taken as it is now: game 1 gets game 0's picture, the rest stays.
  MdbSaveOptions take;
  take.takeChangedPictures = true;
  ASSERT_TRUE(WriteMdbFile(library, elsewhere, take).Ok());
  GameLibrary saved;
  ASSERT_TRUE(ReadMdbFile(elsewhere, saved).Ok());
  EXPECT_TRUE(std::equal(saved.Games[1].Picture().begin() + 4, saved.Games[1].Picture().end(),
                         original.Games[0].Picture().begin() + 4));
  EXPECT_EQ(saved.Games[1].Entry()[4], original.Games[1].Entry()[4]);

  // A block that no longer holds a picture is never taken: it is stored
  // black, as the question before such a save says.
  WriteInPlace(path, BlockOffset(3, 2) + 4, Bytes(4, 0xEE));
  const std::vector<ChangedPicture> changedNow = FindChangedPictures(library);
  ASSERT_EQ(changedNow.size(), 2u);
  EXPECT_EQ(changedNow[0].game, 1u);
  EXPECT_TRUE(changedNow[0].takenAsNow);
  EXPECT_EQ(changedNow[1].game, 2u);
  EXPECT_FALSE(changedNow[1].takenAsNow);
  ASSERT_TRUE(WriteMdbFile(library, elsewhere, take).Ok());
  ASSERT_TRUE(ReadMdbFile(elsewhere, saved).Ok());
  PictureBlock black;
  BlankPictureBlock(black);
  EXPECT_TRUE(std::equal(saved.Games[2].Picture().begin() + 4, saved.Games[2].Picture().end(),
                         black.begin() + 4));
}

TEST(StoredPictures, AHeldListSavesThePicturesItOpenedWhateverIsWrittenIntoItsFile) {
  // Another program copies a same-size list of other games over the file in
  // place, then cuts it short: nothing of it reaches the opened list.
  TempDir dir;
  const std::string path = dir.File("list.dat");
  const GameLibrary original = SampleLibrary(3, 1);
  ASSERT_TRUE(WriteMdbFile(original, path).Ok());
  GameLibrary library;
  ASSERT_TRUE(ReadMdbFile(path, library, kHeld).Ok());
  const std::vector<std::uint8_t> opened = SerializeMdb(library);

  const std::vector<std::uint8_t> other = SerializeMdb(SampleLibrary(3, 77));
  WriteInPlace(path, 0, Bytes(other.begin(), other.end()));
  EXPECT_TRUE(FindChangedPictures(library).empty());
  PictureBlock block;
  EXPECT_TRUE(library.Games[2].ReadPicture(block).Ok());
  EXPECT_TRUE(std::equal(block.begin() + 4, block.end(), original.Games[2].Picture().begin() + 4));
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(BlockOffset(3, 1))), 0);

  const std::string copy = dir.File("copy.dat");
  ASSERT_TRUE(WriteMdbFile(library, copy).Ok());
  EXPECT_EQ(ReadBytes(copy), Bytes(opened.begin(), opened.end()));
  ASSERT_TRUE(WriteMdbFile(library, path).Ok());
  EXPECT_EQ(ReadBytes(path), Bytes(opened.begin(), opened.end()));
}

}  // namespace
}  // namespace tessellon
