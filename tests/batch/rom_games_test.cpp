// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/rom_games.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "batch_fixtures.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::PatternPicture;
using testing::PictureFiles;
using testing::TempDir;
using testing::WriteBytes;

// These tests import a folder of ROMs into a GameLibrary, one game per accepted ROM, and check the
// games together with the result that describes them. Empty files stand for ROMs, because the
// tests depend on their names and not their contents, while pictures are real PNGs or files the
// picture maker must refuse. The library is filled in a fixed order, so the tests address games by
// index and compare whole name lists. The result then has to explain the rest: blank pictures,
// changed names, passed-over ROMs and unused picture files. Progress, worker count and a caller's
// own maker are varied around the same call.
std::vector<std::string> Names(const GameLibrary& library) {
  std::vector<std::string> names;
  for (const Game& game : library.Games) names.push_back(EntryNameBytes(game.Entry()));
  return names;
}

// Builds a reference block with BlankPictureBlock and compares it over its full length. Both sides
// are the picture of a Game, so the lengths agree and the three-iterator form of equal cannot run
// past the second range.
bool HasBlankPicture(const Game& game) {
  Game blank;
  BlankPictureBlock(blank.Picture());
  return std::equal(blank.Picture().begin(), blank.Picture().end(), game.Picture().begin());
}

// Written through memory, so that names which are not UTF-8 reach the disk
// as the bytes they are.
void WritePng(const std::string& path, std::uint32_t seed, int width = 200, int height = 150) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(
      SavePictureBytes(PatternPicture(width, height, seed), PictureFormat::Png, bytes).Ok());
  WriteBytes(path, {bytes.begin(), bytes.end()});
}

// Gives each test a fresh temporary directory with "roms" and "art" side by side, so that a ROM
// and its picture can be put in separate folders. The helpers build paths by joining raw bytes,
// which lets names that are not UTF-8 through unchanged.
class RomGames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.Path() / "roms");
    std::filesystem::create_directory(dir_.Path() / "art");
  }
  std::string Rom(const std::string& name) const { return dir_.File("roms/" + name); }
  std::string Art(const std::string& name) const { return dir_.File("art/" + name); }
  std::string Roms() const { return dir_.File("roms"); }
  std::string ArtFolder() const { return dir_.File("art"); }

  TempDir dir_;
};

// Covers the kinds of name in one import. Of the eight files in the ROM folder, notes.txt is
// ignored and the one with 56 x's is passed over, which leaves the total of 6 used below. The
// pictures differ from their ROMs by region tag, letter case or a full stop and must still match.
TEST_F(RomGames, AddsEachRomWithThePictureOfItsName) {
  for (const char* name : {"Sonic the Hedgehog (USA, Europe).bin", "STREETS.GEN", "notes.txt",
                           "Ms. Pac-Man.bin", "Caf\xe9.bin", "broken.bin", "plain.gen"}) {
    WriteBytes(Rom(name), {});
  }
  WriteBytes(Rom(std::string(56, 'x') + ".bin"), {});
  WritePng(Art("Sonic the Hedgehog.png"), 1);
  WritePng(Art("streets.PNG"), 2);
  WritePng(Art("Ms Pac-Man.png"), 3);
  WritePng(Art("caf\xe9.png"), 4);  // not UTF-8, and not the ROM's case
  WritePng(Art("Caf\xe9.png"), 5);
  WriteBytes(Art("broken.png"), {1, 2, 3});
  WritePng(Art("unused.png"), 6);

  GameLibrary library;
  // Set beforehand, so that the later check shows a successful import does not clear the flag.
  library.Modified = true;
  std::vector<BatchProgress> steps;
  const RomGamesResult result =
      ImportGamesFromRoms(library, Roms(), ArtFolder(), PictureFiles(), {},
                          [&](const BatchProgress& step) { steps.push_back(step); });

  ASSERT_TRUE(result.outcome.Ok());
  // The order ignores case: "plain" comes before "Sonic", and "STREETS" last. Byte 0xE9 is a
  // Cyrillic letter in Windows-1251 and is spelled "i", hence "Cafi".
  EXPECT_EQ(Names(library),
            (std::vector<std::string>{"broken", "Cafi", "Ms Pac-Man", "plain",
                                      "Sonic the Hedgehog (USA, Europe)", "STREETS"}));
  EXPECT_TRUE(library.Modified);
  // Each picture is the one MakeGamePicture makes of the matched file.
  const std::vector<std::pair<std::size_t, std::string>> pictured = {
      {1, "Caf\xe9.png"}, {2, "Ms Pac-Man.png"}, {4, "Sonic the Hedgehog.png"}, {5, "streets.PNG"}};
  // The numbers are positions in the name list above. Making the picture again from the file and
  // comparing blocks proves which file was matched, and not just that some picture was stored.
  for (const auto& [game, file] : pictured) {
    const MadePicture made = MakeGamePicture(PictureFiles(), Art(file));
    ASSERT_TRUE(made.Ok()) << file << ": " << made.reason;
    EXPECT_TRUE(
        std::equal(made.block.begin(), made.block.end(), library.Games[game].Picture().begin()))
        << file;
  }
  // Game 0 had a picture that could not be decoded and game 3 had none; both are still added, with
  // the blank block.
  EXPECT_TRUE(HasBlankPicture(library.Games[0]));
  EXPECT_TRUE(HasBlankPicture(library.Games[3]));

  EXPECT_EQ(result.total, 6u);
  EXPECT_EQ(result.addedWithPicture, 4u);
  ASSERT_EQ(result.addedWithout.size(), 2u);
  // The two ways to end up without a picture differ here: a failed file is named and has a reason,
  // while a ROM with no match has an empty picture name.
  EXPECT_EQ(result.addedWithout[0].rom, "broken.bin");
  EXPECT_EQ(result.addedWithout[0].picture, "broken.png");
  EXPECT_FALSE(result.addedWithout[0].reason.empty());
  EXPECT_EQ(result.addedWithout[1].rom, "plain.gen");
  EXPECT_EQ(result.addedWithout[1].picture, "");
  // Which games they became, so that a picture chosen later finds its game.
  EXPECT_EQ(result.addedWithout[0].game, 0u);
  EXPECT_EQ(result.addedWithout[1].game, 3u);
  // The lower-case file lost to the one spelled exactly like the ROM, so it counts as unused as
  // well as making the match ambiguous. The unreadable broken.png is absent, since it was matched.
  EXPECT_EQ(result.picturesNotUsed, (std::vector<std::string>{"caf\xe9.png", "unused.png"}));
  ASSERT_EQ(result.ambiguous.size(), 1u);
  EXPECT_EQ(result.ambiguous[0].chosen, "Caf\xe9.png");
  ASSERT_EQ(result.renamed.size(), 2u);
  EXPECT_EQ(result.renamed[0].rom, "Caf\xe9.bin");
  EXPECT_EQ(result.renamed[0].name.change, RomGameName::NotUtf8);
  EXPECT_EQ(result.renamed[1].rom, "Ms. Pac-Man.bin");
  EXPECT_EQ(result.renamed[1].name.change, RomGameName::CharactersLeftOut);
  ASSERT_EQ(result.passedOver.size(), 1u);
  EXPECT_EQ(result.passedOver[0].rom, std::string(56, 'x') + ".bin");

  // One step per added game, blank ones included, with done running 1 to 6 in order.
  ASSERT_EQ(steps.size(), 6u);
  for (std::uint32_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].done, i + 1);
    EXPECT_EQ(steps[i].total, 6u);
  }
  EXPECT_EQ(steps.back().percent, 100u);
}

// Workers may finish pictures in any order, so the games must be placed by ROM and not by
// completion. The picture size changes with i, which makes a swapped result visible.
TEST_F(RomGames, LibraryIsTheSameByteForByteWithOneOrFourWorkers) {
  for (std::uint32_t i = 0; i < 24; ++i) {
    const std::string name = "Game " + std::to_string(i);
    WriteBytes(Rom(name + (i % 2 ? ".bin" : ".GEN")), {});
    // Multiples of 5 (0, 5, 10, 15 and 20) get no picture, which leaves 24 - 5 = 19. The smallest
    // picture is 121 x 114, just above the 120 x 112 minimum.
    if (i % 5 != 0) WritePng(Art(name + " (USA).png"), i, 120 + static_cast<int>(i), 112 + 2 * i);
  }
  GameLibrary one;
  GameLibrary four;
  ImportGamesFromRoms(one, Roms(), ArtFolder(), PictureFiles(), {}, {}, BatchOptions{1});
  const RomGamesResult result =
      ImportGamesFromRoms(four, Roms(), ArtFolder(), PictureFiles(), {}, {}, BatchOptions{4});
  EXPECT_EQ(result.addedWithPicture, 19u);
  ASSERT_EQ(one.Count(), 24u);
  ASSERT_EQ(four.Count(), 24u);
  for (std::size_t i = 0; i < one.Games.size(); ++i) {
    EXPECT_EQ(one.Games[i], four.Games[i]) << "game " << i;
  }
}

// With one folder in both roles, each file must be sorted by its kind: the PNGs do not become
// games, and the ROMs are not reported as unused pictures.
TEST_F(RomGames, PicturesMayShareTheRomFolder) {
  WriteBytes(Rom("Sonic.bin"), {});
  WriteBytes(Rom("Tails.gen"), {});
  WritePng(Rom("Sonic.png"), 1);
  WritePng(Rom("Extra.png"), 2);
  GameLibrary library;
  const RomGamesResult result = ImportGamesFromRoms(library, Roms(), Roms(), PictureFiles());
  EXPECT_EQ(Names(library), (std::vector<std::string>{"Sonic", "Tails"}));
  EXPECT_EQ(result.addedWithPicture, 1u);
  EXPECT_EQ(result.picturesNotUsed, std::vector<std::string>{"Extra.png"});
}

TEST_F(RomGames, CallersMakerGetsTheMatchedPathAndItsFailuresStayWithTheGame) {
  WriteBytes(Rom("a.bin"), {});
  WriteBytes(Rom("b.bin"), {});
  WriteBytes(Rom("c.bin"), {});
  WriteBytes(Art("a.jpg"), {});
  WriteBytes(Art("b.jpg"), {});
  // Atomic because two workers may be inside the maker at the same time.
  std::atomic<int> calls = 0;
  const PictureMaker maker = [&](const std::string& path) -> MadePicture {
    ++calls;
    // An exception from the maker must become the reason for this one game, not end the import.
    if (path == Art("b.jpg")) throw std::runtime_error("refused");
    EXPECT_EQ(path, Art("a.jpg"));
    MadePicture made;
    made.kind = PictureFileIntake::Taken;
    made.block.fill(7);
    return made;
  };
  GameLibrary library;
  const RomGamesResult result =
      ImportGamesFromRoms(library, Roms(), ArtFolder(), PictureFiles(), maker, {}, BatchOptions{2});
  // Two calls for three ROMs: c.bin has no matching picture, so the maker is not asked about it.
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(library.Count(), 3u);
  EXPECT_EQ(library.Games[0].Picture()[100], 7);
  EXPECT_TRUE(HasBlankPicture(library.Games[1]));
  ASSERT_EQ(result.addedWithout.size(), 2u);
  EXPECT_EQ(result.addedWithout[0].reason, "refused");
  EXPECT_EQ(result.addedWithout[1].rom, "c.bin");
}

TEST_F(RomGames, DefaultMakerRefusesWhatThePictureImportRefuses) {
  WritePng(Art("small.png"), 1, 119, 200);
  std::filesystem::create_directory(Art("folder.png"));
  // Sparse: refused by its size before anything is read.
  WriteBytes(Art("huge.png"), {});
  // 1 << 30 bytes is 1024 MB, the figure the expected reason quotes.
  std::filesystem::resize_file(Art("huge.png"), 1ull << 30);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"small.png", "119 x 200, smaller than 120 x 112"},
      {"folder.png", "not a regular file (a folder)"},
      {"huge.png", "the file is 1024 MB, more than the 343 MB a picture may have"},
      {"missing.png", "cannot open the file: No such file or directory"},
  };
  for (const auto& [file, reason] : cases) {
    const MadePicture made = MakeGamePicture(PictureFiles(), Art(file));
    EXPECT_FALSE(made.Ok()) << file;
    EXPECT_EQ(made.reason, reason) << file;
  }
}

// The PNG beside the ROM has a matching name but must be neither used nor listed as unused,
// because no picture folder was given.
TEST_F(RomGames, WithoutAPictureFolderEveryGameIsBlank) {
  WriteBytes(Rom("a.BIN"), {});
  WritePng(Rom("a.png"), 1);
  GameLibrary library;
  const RomGamesResult result = ImportGamesFromRoms(library, Roms(), std::nullopt, PictureFiles());
  ASSERT_EQ(library.Count(), 1u);
  EXPECT_TRUE(HasBlankPicture(library.Games[0]));
  EXPECT_EQ(result.addedWithPicture, 0u);
  EXPECT_TRUE(result.picturesNotUsed.empty());
}

TEST(FileGameNames, EveryImportNamesAFileThatIsNotUtf8Alike) {
  // "Игра 2" and "Zoo" + 0xFF in Windows-1251: every byte is read in that
  // code page, so the three imports give each file the same game name.
  TempDir dir;
  for (const std::string& stem : {std::string("\xC8\xE3\xF0\xE0 2"), std::string("Zoo\xFF")}) {
    WritePng(dir.File(stem + ".png"), 1, 120, 112);
    WriteBytes(dir.File(stem + ".bin"), {});
  }
  // The files are listed by their bytes: "Z" is 0x5A and comes before 0xC8. Sorting by the
  // finished names would put "Igra 2" first. The final byte 0xFF becomes "ia".
  const std::vector<std::string> expected = {"Zooia", "Igra 2"};  // listing order
  GameLibrary pictures, romList, romGames;
  ASSERT_TRUE(ImportPicturesFromFolder(pictures, dir.Path().string(), PictureFiles()).outcome.Ok());
  ASSERT_TRUE(ImportRomList(romList, dir.Path().string()).outcome.Ok());
  const RomGamesResult games =
      ImportGamesFromRoms(romGames, dir.Path().string(), dir.Path().string(), PictureFiles());
  ASSERT_TRUE(games.outcome.Ok());
  EXPECT_EQ(Names(pictures), expected);
  EXPECT_EQ(Names(romList), expected);
  EXPECT_EQ(Names(romGames), expected);
  ASSERT_EQ(games.renamed.size(), 2u);
  for (const RenamedRom& rom : games.renamed) EXPECT_EQ(rom.name.change, RomGameName::NotUtf8);
}

}  // namespace
}  // namespace tessellon
