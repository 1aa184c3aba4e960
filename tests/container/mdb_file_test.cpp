// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/mdb_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "container/list_ops.h"
#include "container/names.h"
#include "container/scramble.h"
#include "support/file_size_limit.h"
#include "support/sample_library.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::ReadBytes;
using testing::SampleLibrary;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;

// Checks how a game list is written to and read from its file format, in memory and on disk. A
// file has a 256-byte header, 64-byte entries with one slot more than there are games, and a
// 16384-byte block per picture. Tests write a valid list or build one with HeaderBytes and
// ScrambleBlock, damage it, and expect a reason and an empty library from the reader. The saving
// tests check that a failed save leaves the old file as it was, and that the first save over an
// MDB.DAT keeps a copy.
MdbReadResult ReadPath(const std::string& path, GameLibrary& library) {
  return ReadMdbFile(path, library).result;
}

// A file built by hand: a scrambled header with the given count and picture
// offset, then whatever bytes follow.
Bytes HeaderBytes(std::uint32_t countField, std::uint32_t pictureOffset) {
  // Starts from a real header so that its fixed bytes are valid. Both fields are stored low byte
  // first: 320 becomes 40 01 00 00. Scrambling comes last because it has to cover the patched
  // bytes.
  auto header = BuildMdbHeader(0);
  for (int i = 0; i < 4; ++i) {
    header[36 + i] = static_cast<std::uint8_t>(countField >> (8 * i));
    header[40 + i] = static_cast<std::uint8_t>(pictureOffset >> (8 * i));
  }
  ScrambleBlock(header, 4, 4, 256, 256);
  return Bytes(header.begin(), header.end());
}

TEST(MdbFile, EmptyLibraryWrites320Bytes) {
  TempDir dir;
  const std::string path = dir.File("MDB.DAT");
  ASSERT_TRUE(WriteMdbFile(GameLibrary{}, path).Ok());
  Bytes bytes = ReadBytes(path);
  // 256 bytes of header and one spare entry slot of 64, which is present even without games.
  ASSERT_EQ(bytes.size(), 320u);
  UnscrambleBlock(bytes, 256);
  EXPECT_EQ(bytes[36], 0);
  EXPECT_EQ(bytes[40] | (bytes[41] << 8), 320);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 24), "CSZ_RK02V100");
  EXPECT_TRUE(std::all_of(bytes.begin() + 256, bytes.end(), [](auto b) { return b == 0; }));
  GameLibrary read;
  EXPECT_EQ(ReadPath(path, read), MdbReadOk);
  EXPECT_EQ(read.Count(), 0u);
}

TEST(MdbFile, LargeListLayoutAndByteForByteRoundTrip) {
  TempDir dir;
  const GameLibrary library = SampleLibrary(913);
  const std::string first = dir.File("first.dat");
  ASSERT_TRUE(WriteMdbFile(library, first).Ok());
  Bytes bytes = ReadBytes(first);
  // Each game takes 64 + 16384 = 16448 bytes, so 913 games make 320 + 15017024. The pictures start
  // at 256 + 64 * 914 = 58752, or 0xE580, the value checked in the header below.
  ASSERT_EQ(bytes.size(), 15017344u);
  Bytes header(bytes.begin(), bytes.begin() + 256);
  UnscrambleBlock(header, 256);
  EXPECT_EQ(Bytes(header.begin() + 40, header.begin() + 44), (Bytes{0x80, 0xE5, 0x00, 0x00}));

  GameLibrary read;
  ASSERT_EQ(ReadPath(first, read), MdbReadOk);
  ASSERT_EQ(read.Count(), 913u);
  for (std::size_t i = 0; i < 913; ++i) {
    // The comparison starts at byte 4 because the checksum word in front is set on writing and may
    // differ from the sample in memory.
    ASSERT_TRUE(std::equal(library.Games[i].Entry().begin() + 4, library.Games[i].Entry().end(),
                           read.Games[i].Entry().begin() + 4));
    ASSERT_TRUE(std::equal(library.Games[i].Picture().begin() + 4, library.Games[i].Picture().end(),
                           read.Games[i].Picture().begin() + 4));
  }
  const std::string second = dir.File("second.dat");
  ASSERT_TRUE(WriteMdbFile(read, second).Ok());
  EXPECT_EQ(ReadBytes(second), bytes);
}

TEST(MdbFile, MalformedFilesAreInvalidAndLeaveNoGames) {
  TempDir dir;
  Bytes valid;
  {
    const std::string path = dir.File("valid.dat");
    ASSERT_TRUE(WriteMdbFile(SampleLibrary(3), path).Ok());
    valid = ReadBytes(path);
  }
  Bytes lastBlockSigned = valid;
  {
    // Re-scramble the last picture block with "0100" as its signature.
    const std::size_t at = valid.size() - 16384;
    Bytes block(valid.begin() + static_cast<long>(at), valid.end());
    UnscrambleBlock(block, 16384);
    // Byte 7 is the last character of the signature in bytes 4 to 7. It can only be changed in the
    // plain block, hence the unscrambling before and the scrambling after.
    block[7] = '0';
    ScrambleBlock(block, 4, 4, 16384, 16384);
    std::copy(block.begin(), block.end(), lastBlockSigned.begin() + static_cast<long>(at));
  }
  // The offset, 4194560, is the right one for 65535 games, so the header is consistent in itself
  // and only the length of the file shows that it cannot be true.
  Bytes huge = HeaderBytes(65535, 256 + 64 * 65536);
  huge.resize(1024);
  // In 32 bits, 0xFFFFF000 + 16384 wraps round to 12288, which lies inside the 40000 bytes. The
  // end of the block must therefore be worked out in a wider type, or without that sum.
  Bytes farOffset = HeaderBytes(1, 0xFFFFF000u);
  farOffset.resize(40000);
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", Bytes{}},
      {"255 bytes", Bytes(255, 0)},
      {"65535 games in 1 KB", huge},
      {"picture offset near 4 GB", farOffset},
      {"truncated last block", Bytes(valid.begin(), valid.end() - 1)},
      {"bad signature in last block", lastBlockSigned},
  };
  for (const auto& [label, bytes] : cases) {
    const std::string path = dir.File("case.dat");
    WriteBytes(path, bytes);
    // The library starts with two games, so a count of 0 afterwards shows that the failed read
    // emptied it.
    GameLibrary library = SampleLibrary(2);
    const MdbReadOutcome read = ReadMdbFile(path, library);
    EXPECT_EQ(read.result, MdbReadInvalid) << label;
    EXPECT_FALSE(read.reason.empty()) << label;
    EXPECT_EQ(library.Count(), 0u) << label;
    GameLibrary parsed = SampleLibrary(2);
    EXPECT_EQ(ParseMdb(bytes, parsed).result, MdbReadInvalid) << label;
    EXPECT_EQ(parsed.Count(), 0u) << label;
  }
}

TEST(MdbFile, FilesWithoutTheFixedHeaderBytesOrWithBytesPastTheListAreRefused) {
  const Bytes valid = [] {
    const std::vector<std::uint8_t> stored = SerializeMdb(SampleLibrary(1));
    return Bytes(stored.begin(), stored.end());
  }();
  // The header of `valid` with plain byte `at` changed.
  const auto headerChanged = [&valid](std::size_t at) {
    // Changes one bit of the plain header and scrambles it again, so that the refusal comes from
    // the changed field and not from badly scrambled bytes.
    Bytes bytes = valid;
    Bytes header(bytes.begin(), bytes.begin() + 256);
    UnscrambleBlock(header, 256);
    header[at] ^= 0x01;
    ScrambleBlock(header, 4, 4, 256, 256);
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
  };
  Bytes longer = valid;
  longer.push_back(0);
  // A count of 0 ends the list at byte 320, so a whole picture block follows that no game owns.
  Bytes emptyWithTail = HeaderBytes(0, 320);
  emptyWithTail.resize(320 + 16384, 0);
  struct Case {
    const char* label;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a megabyte of zeros", Bytes(1 << 20, 0), "signature"},
      {"256 zero bytes", Bytes(256, 0), "signature"},
      {"first fixed byte", headerChanged(4), "signature"},
      {"signature text", headerChanged(12), "signature"},
      {"header length", headerChanged(24), "signature"},
      {"picture width", headerChanged(28), "signature"},
      {"picture block length", headerChanged(33), "signature"},
      {"one byte after the last picture", longer, "1 bytes after the end"},
      {"a block after an empty list", emptyWithTail, "16384 bytes after the end"},
  };
  for (const Case& c : cases) {
    GameLibrary library = SampleLibrary(1);
    const MdbReadOutcome read = ParseMdb(c.bytes, library);
    EXPECT_EQ(read.result, MdbReadInvalid) << c.label;
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.label << ": " << read.reason;
    EXPECT_EQ(library.Count(), 0u) << c.label;
  }
  GameLibrary library;
  EXPECT_TRUE(ParseMdb(valid, library).Ok()) << "the unchanged list still reads";
}

TEST(MdbFile, CountIsSixteenBitsAndOffsetsAreTakenFromTheHeader) {
  TempDir dir;
  // 02 00 01 00 reads as two games; pictures start 100 bytes later than usual.
  const GameLibrary library = SampleLibrary(2);
  // The upper half of the count field is ignored. The pictures start at 256 + 192 + 100 = 548.
  Bytes bytes = HeaderBytes(0x00010002, 256 + 64 * 3 + 100);
  for (const Game& game : library.Games) {
    Bytes entry(game.Entry().begin(), game.Entry().end());
    ScrambleBlock(entry, 4, 4, 60, 64);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  // Fills the spare slot and the extra gap: 256 + 128 + 164 = 548. The bytes are not zero, so the
  // reader must accept whatever stands between entries and pictures.
  bytes.insert(bytes.end(), 64 + 100, 0xCC);
  for (const Game& game : library.Games) {
    Bytes block(game.Picture().begin(), game.Picture().end());
    ScrambleBlock(block, 4, 4, 16384, 16384);
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  const std::string path = dir.File("odd.dat");
  WriteBytes(path, bytes);
  GameLibrary read;
  ASSERT_EQ(ReadPath(path, read), MdbReadOk);
  ASSERT_EQ(read.Count(), 2u);
  EXPECT_EQ(EntryToName(read.Games[1].Entry()), u"Game 1");
  EXPECT_TRUE(std::equal(library.Games[1].Picture().begin() + 4, library.Games[1].Picture().end(),
                         read.Games[1].Picture().begin() + 4));
}

TEST(MdbFile, WhatIsNotARegularFileIsARefusedReadThatNeverWaits) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The device behind this link never ends, so a reader that went on to the end of the file would
  // not return.
  const std::string zeroLink = dir.File("zero");
  std::filesystem::create_symlink("/dev/zero", zeroLink);
  const std::pair<std::string, const char*> cases[] = {
      {dir.File("missing.dat"), "No such file or directory"},
      {dir.Path().string(), "Is a directory"},
      {fifo, "Not a regular file"},  // a FIFO without a writer: open alone would wait for ever
      {zeroLink, "Not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    GameLibrary library = SampleLibrary(1);
    const MdbReadOutcome read = ReadMdbFile(path, library);
    // A path that cannot be read is an error; MdbReadInvalid is for bytes that were read and are
    // not a list.
    EXPECT_EQ(read.result, MdbReadError) << path;
    EXPECT_EQ(read.reason, reason) << path;
    EXPECT_EQ(library.Count(), 0u) << path;
  }
}

TEST(MdbFile, MemoryAndFileGiveTheSameBytesAndGames) {
  TempDir dir;
  const GameLibrary library =
      SampleLibrary(40);  // more than one staging piece of entries and blocks
  const std::string path = dir.File("list.dat");
  ASSERT_TRUE(WriteMdbFile(library, path).Ok());
  const std::vector<std::uint8_t> stored = SerializeMdb(library);
  EXPECT_EQ(Bytes(stored.begin(), stored.end()), ReadBytes(path));

  GameLibrary parsed;
  ASSERT_TRUE(ParseMdb(stored, parsed).Ok());
  GameLibrary read;
  ASSERT_TRUE(ReadMdbFile(path, read).Ok());
  ASSERT_EQ(parsed.Count(), 40u);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(parsed.Games[i], read.Games[i]) << i;

  // The sink accepts the first piece and refuses the second. Serializing must then return false
  // and make no third call, so the count stays at 2.
  std::size_t pieces = 0;
  EXPECT_FALSE(
      SerializeMdb(library, [&pieces](std::span<const std::uint8_t>) { return ++pieces < 2; }));
  EXPECT_EQ(pieces, 2u) << "stops at the first piece the sink refuses";
}

TEST(MdbFile, HeaderInspectionAndChecksumChecksReadTheStoredFile) {
  std::vector<std::uint8_t> stored = SerializeMdb(SampleLibrary(2));
  const std::optional<MdbHeaderInfo> header = InspectMdbHeader(stored);
  ASSERT_TRUE(header.has_value());
  EXPECT_TRUE(header->checksumMatches);
  EXPECT_TRUE(header->signatureMatches);
  EXPECT_EQ(header->headerLength, 256u);
  EXPECT_EQ(header->pictureWidth, 120u);
  EXPECT_EQ(header->pictureHeight, 112u);
  EXPECT_EQ(header->pictureBlockLength, 16384u);
  EXPECT_EQ(header->gameCount, 2u);
  EXPECT_EQ(header->firstPictureOffset, 256u + 64 * 3);
  EXPECT_TRUE(header->usualPictureOffset);

  // Byte 300 lies in the first entry slot, 256 to 319. Pictures start at 448, so game 1's block
  // starts at 16832 and the next change hits its byte 9. Each change must show up in its own check
  // alone.
  stored[300] ^= 1;                       // game 0's entry
  stored[256 + 64 * 3 + 16384 + 9] ^= 1;  // game 1's picture block
  stored[100] ^= 1;                       // the header
  // A wrong checksum still gives header details; only fewer than 256 bytes give none. The block
  // checks below also go on despite the damaged header.
  EXPECT_FALSE(InspectMdbHeader(stored)->checksumMatches);
  const std::vector<MdbBlockCheck> checks = CheckMdbChecksums(stored);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_FALSE(checks[0].entryChecksumMatches);
  EXPECT_TRUE(checks[0].pictureChecksumMatches);
  EXPECT_TRUE(checks[1].entryChecksumMatches);
  EXPECT_FALSE(checks[1].pictureChecksumMatches);

  stored.resize(255);
  EXPECT_FALSE(InspectMdbHeader(stored).has_value());
}

TEST(MdbFile, SaveIntoMissingFolderIsACreateFailureWithTheSystemReason) {
  TempDir dir;
  const MdbWriteOutcome outcome = WriteMdbFile(SampleLibrary(1), dir.File("no/such/MDB.DAT"));
  EXPECT_EQ(outcome.kind, MdbWriteOutcome::CreateFailure);
  EXPECT_EQ(outcome.reason, "No such file or directory");
}

TEST(MdbFile, FailedSaveLeavesTheOldFileIntactAndNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.File("MDB.DAT");
  ASSERT_TRUE(WriteMdbFile(SampleLibrary(2), path).Ok());
  const Bytes before = ReadBytes(path);

  MdbWriteOutcome outcome;
  {
    // Fifty games need 822720 bytes, so writing breaks off at the limit partway through. The limit
    // ends with this block, before the files are examined.
    const testing::FileSizeLimit limit(100000);
    ASSERT_TRUE(limit.Active());
    // With the copy turned off, the failure can only come from writing the list itself, which is a
    // WriteFailure and not a CreateFailure.
    outcome = WriteMdbFile(SampleLibrary(50), path, {.keepOriginal = false});
  }

  EXPECT_EQ(outcome.kind, MdbWriteOutcome::WriteFailure);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(MdbFile, SaveFollowsLinksKeepsPermissionsAndRefusesNonRegularTargets) {
  TempDir dir;
  const std::string real = dir.File("real.dat");
  const std::string link = dir.File("link.dat");
  ASSERT_TRUE(WriteMdbFile(GameLibrary{}, real).Ok());
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  // The target is relative, so it has to be resolved from the link's folder and not from the
  // working directory.
  std::filesystem::create_symlink("real.dat", link);

  ASSERT_TRUE(WriteMdbFile(SampleLibrary(1), link).Ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real).size(), 320u + 16448u);
  struct stat info {};
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  const std::string fifo = dir.File("pipe.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const MdbWriteOutcome outcome = WriteMdbFile(SampleLibrary(1), fifo);
  EXPECT_EQ(outcome.kind, MdbWriteOutcome::CreateFailure);
  EXPECT_NE(outcome.reason.find("Not a regular file"), std::string::npos);
  // Renaming a finished temporary file over the path would have replaced the FIFO with a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(MdbFile, ANewFileGetsTheUsualModeUnderTheUmask) {
  TempDir dir;
  const mode_t saved = umask(027);
  const MdbWriteOutcome outcome = WriteMdbFile(GameLibrary{}, dir.File("new.dat"));
  // The umask belongs to the whole process, so it is restored before an ASSERT can leave the test.
  umask(saved);
  ASSERT_TRUE(outcome.Ok());
  struct stat info {};
  ASSERT_EQ(stat(dir.File("new.dat").c_str(), &info), 0);
  // The usual 0666 without the bits of 027 gives 0640.
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "not the temporary file's 0600";
}

TEST(MdbFile, MoreGamesThanTheCountCanHoldAreRefused) {
  TempDir dir;
  GameLibrary library;
  // One game more than the limit. The refusal has to come before anything is created, as the check
  // for the path shows.
  library.Games.resize(kMaxGamesInFile + 1);
  const std::string path = dir.File("big.dat");
  EXPECT_EQ(WriteMdbFile(library, path).kind, MdbWriteOutcome::TooManyGames);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MdbFile, TheFirstSaveOverAnMdbDatKeepsTheOriginalOnce) {
  TempDir dir;
  const std::string path = dir.File("MDB.DAT");
  ASSERT_TRUE(WriteMdbFile(SampleLibrary(1), path).Ok());
  EXPECT_FALSE(std::filesystem::exists(OriginalCopyPath(path))) << "a new file has no original";
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const Bytes original = ReadBytes(path);

  ASSERT_TRUE(WriteMdbFile(SampleLibrary(2), path).Ok());
  EXPECT_EQ(ReadBytes(OriginalCopyPath(path)), original);
  struct stat info {};
  ASSERT_EQ(stat(OriginalCopyPath(path).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // A third save would copy the two-game list if it did not see that a copy exists.
  ASSERT_TRUE(WriteMdbFile(SampleLibrary(3), path).Ok());
  EXPECT_EQ(ReadBytes(OriginalCopyPath(path)), original) << "later saves leave it alone";
  EXPECT_EQ(ReadBytes(path).size(), MdbFileSize(3));

  // Turned off, or another file name: nothing is kept.
  const std::string other = dir.File("games.dat");
  const std::string card = dir.File("card/mdb.dat");
  std::filesystem::create_directory(dir.Path() / "card");
  // Each target is saved twice, because the first save only creates the file and the second is the
  // first that could keep an original. One row has another name with the default options, the
  // other the right name with the copy turned off.
  for (const auto& [target, options] : {std::pair{other, MdbSaveOptions{}},
                                        std::pair{card, MdbSaveOptions{.keepOriginal = false}}}) {
    ASSERT_TRUE(WriteMdbFile(SampleLibrary(1), target, options).Ok());
    ASSERT_TRUE(WriteMdbFile(SampleLibrary(2), target, options).Ok());
    EXPECT_FALSE(std::filesystem::exists(OriginalCopyPath(target))) << target;
  }
}

TEST(MdbFile, AKeptOriginalThatIsNoPlainFileStopsTheSaveUntouched) {
  TempDir dir;
  const std::string path = dir.File("MDB.DAT");
  const std::string original = OriginalCopyPath(path);
  WriteBytes(dir.File("elsewhere.txt"), {'k', 'e', 'e', 'p'});
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"folder", [&] { std::filesystem::create_directory(original); }},
      {"link to a file",
       [&] { std::filesystem::create_symlink(dir.File("elsewhere.txt"), original); }},
      {"dangling link", [&] { std::filesystem::create_symlink(dir.File("nowhere"), original); }},
  };
  for (const auto& [label, plant] : cases) {
    // Puts the one-game list back for each case. With the copy turned off, this save makes no
    // original that would stand in the way of the planted one.
    ASSERT_TRUE(WriteMdbFile(SampleLibrary(1), path, {.keepOriginal = false}).Ok());
    const Bytes before = ReadBytes(path);
    plant();
    const MdbWriteOutcome outcome = WriteMdbFile(SampleLibrary(2), path);
    EXPECT_EQ(outcome.kind, MdbWriteOutcome::CreateFailure) << label;
    EXPECT_NE(outcome.reason.find("not a regular file"), std::string::npos) << outcome.reason;
    EXPECT_EQ(ReadBytes(path), before) << label;
    // Copying through the link would have overwritten the file it points to.
    EXPECT_EQ(ReadBytes(dir.File("elsewhere.txt")), (Bytes{'k', 'e', 'e', 'p'})) << label;
    // A check that follows links reports a dangling link as absent, and a copy written through it
    // would create this file. The link itself has to be noticed.
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere"))) << label;
    // Removes the link and not its target, or the empty folder, so that the next case can use the
    // name.
    std::filesystem::remove(original);
  }
}

TEST(MdbFile, AnOriginalThatCannotBeCopiedStopsTheSave) {
  TempDir dir;
  const std::string path = dir.File("MDB.DAT");
  ASSERT_TRUE(WriteMdbFile(SampleLibrary(2), path).Ok());
  const Bytes before = ReadBytes(path);
  MdbWriteOutcome outcome;
  {
    const testing::FileSizeLimit limit(1000);  // the copy is larger
    ASSERT_TRUE(limit.Active());
    // An empty list has only 320 bytes and would fit under the limit, while the original has
    // 33216. The failure can therefore only come from the copy, and it must stop the save before
    // the list is replaced.
    outcome = WriteMdbFile(SampleLibrary(0), path);
  }
  EXPECT_EQ(outcome.kind, MdbWriteOutcome::CreateFailure);
  EXPECT_NE(outcome.reason.find("Cannot keep the original"), std::string::npos) << outcome.reason;
  EXPECT_NE(outcome.reason.find("File too large"), std::string::npos) << outcome.reason;
  EXPECT_EQ(ReadBytes(path), before);
  // Only the list remains: the part of the copy already written is removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace tessellon
