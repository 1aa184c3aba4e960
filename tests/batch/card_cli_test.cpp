// SPDX-License-Identifier: GPL-3.0-or-later
// import-games and check, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;
using testing::PatternPicture;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;
using testing::WritePicture;

// Tests the commands that match a list against a folder of ROMs and a folder of pictures, along
// with renaming, sorting, tidying and exporting. SetUp makes an empty list and the `roms` and
// `art` folders; a test fills them, runs commands in sequence and reads the list back with `list`.
// Later steps build on the list that earlier ones left, so their order matters. Planned changes
// are first run dry and compared byte for byte, then carried out.
class CardCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunCli({"new", list_}).status, 0);
    fs::create_directory(dir_.Path() / "roms");
    fs::create_directory(dir_.Path() / "art");
  }
  std::string Roms() const { return dir_.File("roms"); }
  std::string Rom(const std::string& name) const { return dir_.File("roms/" + name); }

  TempDir dir_;
  const std::string list_ = dir_.File("MDB.DAT");
};

TEST_F(CardCli, ImportGamesAddsRomsWithTheirPicturesAndSummarises) {
  for (const char* name : {"Sonic (USA).bin", "Tails.BIN", "Ms. Pac-Man.gen"}) {
    WriteBytes(Rom(name), {});
  }
  // Both Sonic pictures fit "Sonic (USA)", as case and bracketed tags do not count for the match.
  // The one marked [!] is taken, so Sonic.png ends up among the two unused pictures, beside
  // Other.png.
  WritePicture(dir_.File("art/Sonic.png"), PatternPicture(200, 200, 1), PictureFormat::Png);
  WritePicture(dir_.File("art/sonic [!].png"), PatternPicture(200, 200, 2), PictureFormat::Png);
  WritePicture(dir_.File("art/Other.png"), PatternPicture(200, 200, 3), PictureFormat::Png);
  const auto before = ReadBytes(list_);

  const auto run = RunCli({"import-games", list_, Roms(), "--pictures", dir_.File("art"), "-o",
                           dir_.File("OUT.DAT"), "--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "several pictures for Sonic (USA): took sonic [!].png, not Sonic.png\n"
            "Ms. Pac-Man.gen added as \"Ms Pac-Man\": characters the console cannot show left "
            "out\n"
            "no picture for Ms. Pac-Man.gen\n"
            "no picture for Tails.BIN\n"
            "picture not used: Other.png\n"
            "picture not used: Sonic.png\n"
            "import-games: 1 game with picture, 2 without, 2 pictures not used, 0 ROMs passed "
            "over\n");
  // The new games come out in order of name, and Tails.BIN is taken despite its upper-case
  // extension, which import-roms would pass over.
  EXPECT_EQ(RunCli({"list", dir_.File("OUT.DAT")}).out,
            "0\tMs Pac-Man\n1\tSonic (USA)\n2\tTails\n");
  EXPECT_EQ(ReadBytes(list_), before);

  // Without -o the list itself is rewritten, and without --pictures the games are still added.
  const auto plain = RunCli({"import-games", list_, Roms()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tMs Pac-Man\n1\tSonic (USA)\n2\tTails\n");
}

TEST_F(CardCli, CheckExitStatusTellsScriptsTheOutcome) {
  ASSERT_EQ(RunCli({"add", list_, "Alpha", "Beta"}).status, 0);
  WriteBytes(Rom("Alpha.bin"), {});
  WriteBytes(Rom("Beta.gen"), {});
  const auto clean = RunCli({"check", list_, Roms()});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.out, "");

  WriteBytes(Rom("Gamma: 2.bin"), {});
  // These become games 2 and 3. The second Alpha shares the ROM Alpha.bin, so it is reported only
  // as a duplicate, while Delta has no ROM at all.
  ASSERT_EQ(RunCli({"add", list_, "Alpha", "Delta"}).status, 0);
  const auto findings = RunCli({"check", list_, Roms()});
  EXPECT_EQ(findings.status, 1) << findings.err;
  EXPECT_EQ(findings.out,
            "game 3 has no ROM: Delta\n"
            "ROM name cannot be a game name: Gamma: 2.bin would be \"Gamma 2\" (characters the "
            "console cannot show left out)\n"
            "duplicate name: Alpha (games 0, 2)\n");

  WriteBytes(dir_.File("not-a-list"), {1, 2, 3});
  // Status 1 is kept for findings, so a list or folder that cannot be read gives 2, just like
  // wrong arguments. Standard output stays empty, so a script cannot take an error for a finding.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", dir_.File("missing.dat"), Roms()},
        std::vector<std::string>{"check", dir_.File("not-a-list"), Roms()},
        std::vector<std::string>{"check", list_, dir_.File("missing")},
        std::vector<std::string>{"check", list_},
        std::vector<std::string>{"import-games", list_, Roms(), "extra"}}) {
    const auto run = RunCli(args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

TEST_F(CardCli, ImportGamesFromAFolderThatCannotBeReadChangesNothing) {
  const auto before = ReadBytes(list_);
  const auto run = RunCli({"import-games", list_, Roms(), "--pictures", dir_.File("missing")});
  // Here an unreadable folder gives 1, where `check` gives 2. The ROM folder itself is readable;
  // the missing picture folder alone stops the import.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read the folder"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(list_), before);
}

TEST_F(CardCli, FixShowsThePlanAndADryRunChangesNothing) {
  ASSERT_EQ(RunCli({"add", list_, "sonic", "Tetris"}).status, 0);
  for (const char* rom : {"Sonic.bin", "Tetris.bin", "Жук.gen"}) WriteBytes(Rom(rom), {});
  const auto before = ReadBytes(list_);
  // --prefer game keeps the game's spelling, so the ROM Sonic.bin would become sonic.bin. The
  // Cyrillic name is spelled in Latin letters for the new game, and its ROM would be renamed to
  // match.
  const auto dry = RunCli({"check", list_, Roms(), "--fix", "--dry-run", "--prefer", "game"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "would add game \"Zhuk\" for Жук.gen, renamed to Zhuk.gen\n"
            "would rename ROM Sonic.bin to sonic.bin\n"
            "check --fix --dry-run: 2 actions planned, 0 findings left; nothing changed\n");
  EXPECT_EQ(ReadBytes(list_), before);
  EXPECT_TRUE(fs::exists(Rom("Жук.gen")));

  // Without --prefer the ROM's spelling wins: this time the game "sonic" becomes "Sonic" and the
  // file keeps its name.
  const auto fix = RunCli({"check", list_, Roms(), "--fix"});
  EXPECT_EQ(fix.status, 0) << fix.err;
  EXPECT_NE(fix.out.find("done: rename game 0 \"sonic\" to \"Sonic\" (ROM Sonic.bin)\n"),
            std::string::npos)
      << fix.out;
  EXPECT_NE(fix.out.find("check --fix: 2 actions done, 0 refused, 0 findings left\n"),
            std::string::npos)
      << fix.out;
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tSonic\n1\tTetris\n2\tZhuk\n");
  // A second check finds nothing, so the fix leaves no new mismatch behind, including for the
  // renamed Zhuk ROM.
  EXPECT_EQ(RunCli({"check", list_, Roms()}).status, 0);

  // --dry-run has no meaning without --fix, and --prefer does not know "both"; each is bad usage.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", list_, Roms(), "--dry-run"},
        std::vector<std::string>{"check", list_, Roms(), "--fix", "--prefer", "both"}}) {
    EXPECT_EQ(RunCli(args).status, 2) << args.back();
  }
}

TEST_F(CardCli, RenameWithRomDirRefusesAClashAndSavesNothing) {
  ASSERT_EQ(RunCli({"add", list_, "Sonic", "Tetris"}).status, 0);
  // The single bytes 7 and 8 tell the two files apart later, whatever they are called by then.
  WriteBytes(Rom("Sonic.BIN"), {7});
  WriteBytes(Rom("Tails.bin"), {8});
  const auto before = ReadBytes(list_);
  // The ROM would become Tails.BIN, and the existing Tails.bin already counts as a clash although
  // the extension differs in case. The game must keep its name too, so that list and ROM stay in
  // step.
  const auto clash = RunCli({"rename", list_, "0", "Tails", "--rom-dir", Roms()});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("Tails.bin already exists"), std::string::npos) << clash.err;
  EXPECT_EQ(ReadBytes(list_), before);
  EXPECT_EQ(ReadBytes(Rom("Tails.bin")), (std::vector<unsigned char>{8}));

  ASSERT_EQ(RunCli({"rename", list_, "0", "Sonic 2", "--rom-dir", Roms()}).status, 0);
  // The extension keeps its upper case; only the part before it follows the game's new name.
  EXPECT_EQ(ReadBytes(Rom("Sonic 2.BIN")), (std::vector<unsigned char>{7}));
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tSonic 2\n1\tTetris\n");
}

TEST_F(CardCli, ExportsAndChosenSortOrders) {
  ASSERT_EQ(RunCli({"add", list_, "Game 10", "The Lion King", "Game 9", "x,y"}).status, 0);
  WriteBytes(Rom("Game 9.bin"), {});
  ASSERT_EQ(RunCli({"export-csv", list_, dir_.File("list.csv"), "--rom-dir", Roms()}).status, 0);
  const auto csv = ReadBytes(dir_.File("list.csv"));
  // Lines end in CR LF, and only the name with a comma is quoted. The last column tells whether a
  // ROM of that name is in the folder, which holds for Game 9 alone.
  EXPECT_EQ(std::string(csv.begin(), csv.end()),
            "index,name,rom\r\n0,Game 10,no\r\n1,The Lion King,no\r\n2,Game 9,yes\r\n"
            "3,\"x,y\",no\r\n");
  ASSERT_EQ(RunCli({"export-text", list_, dir_.File("list.txt")}).status, 0);
  const auto text = ReadBytes(dir_.File("list.txt"));
  EXPECT_EQ(std::string(text.begin(), text.end()), "Game 10\nThe Lion King\nGame 9\nx,y\n");

  // Natural order compares 9 and 10 as numbers, so Game 9 comes first. The plain sort below
  // compares characters, and "1" comes before "9".
  ASSERT_EQ(RunCli({"sort", list_, "--natural", "--ignore-articles"}).status, 0);
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tGame 9\n1\tGame 10\n2\tThe Lion King\n3\tx,y\n");
  ASSERT_EQ(RunCli({"sort", list_}).status, 0);
  EXPECT_EQ(RunCli({"list", list_}).out, "0\tGame 10\n1\tGame 9\n2\tThe Lion King\n3\tx,y\n");
}

TEST_F(CardCli, ImportGamesTakesTheRegionAskedForAndProposesClosePictures) {
  WriteBytes(Rom("Aladdin.bin"), {});
  WriteBytes(Rom("Sonik.bin"), {});
  // Two regions of the same game, and a picture whose name is one letter away from the ROM Sonik.
  for (const char* name : {"Aladdin (USA).png", "Aladdin (Europe).png", "Sonic (World).png"}) {
    WritePicture(dir_.File(std::string("art/") + name), PatternPicture(120, 112, 1),
                 PictureFormat::Png);
  }
  // The order of --regions is the order of preference, and the space after the comma is allowed.
  // Europe comes first, so its picture wins over the USA one.
  const auto run = RunCli({"import-games", list_, Roms(), "--pictures", dir_.File("art"),
                           "--regions", "Europe, USA", "--verbose"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("several pictures for Aladdin: took Aladdin (Europe).png"),
            std::string::npos)
      << run.out;
  // A close name is only proposed: Sonik.bin still counts as having no picture.
  EXPECT_NE(run.out.find("no picture for Sonik.bin; closest: Sonic (World).png"), std::string::npos)
      << run.out;
}

TEST_F(CardCli, TidyShowsItsPlanThenRenamesGamesWithTheirRoms) {
  for (const char* name : {"Lion King, The (Europe)", "Aladdin (USA)", "Aladdin (Europe)"}) {
    ASSERT_EQ(RunCli({"add", list_, name}).status, 0);
  }
  WriteBytes(Rom("Lion King, The (Europe).bin"), {});
  const auto before = ReadBytes(list_);
  // By default the region goes and the article moves to the front. Both Aladdin games would end up
  // with one name, so neither is renamed, and that still counts as a successful run.
  const auto dry = RunCli({"tidy", list_, "--rom-dir", Roms(), "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "would rename 0 \"Lion King, The (Europe)\" -> \"The Lion King\"\n"
            "left as they are: games 1, 2 would all be \"Aladdin\"\n"
            "tidy --dry-run: 1 to rename, 1 left; nothing changed\n");
  EXPECT_EQ(ReadBytes(list_), before);
  EXPECT_TRUE(fs::exists(Rom("Lion King, The (Europe).bin")));

  // Keeping the article rule out leaves "The" at the end, so only the region is dropped, and the
  // ROM follows the game's new name.
  const auto tidied = RunCli({"tidy", list_, "--rom-dir", Roms(), "--keep", "article"});
  ASSERT_EQ(tidied.status, 0) << tidied.err;
  EXPECT_EQ(RunCli({"list", list_}).out,
            "0\tLion King, The\n1\tAladdin (USA)\n2\tAladdin (Europe)\n");
  EXPECT_TRUE(fs::exists(Rom("Lion King, The.bin")));
  EXPECT_EQ(RunCli({"tidy", list_, "--keep", "regions"}).status, 2) << "an unknown rule";

  // Names are compared without their region, so the two games that tidy left alone form one group.
  // Finding a group gives status 1, as findings do in `check`.
  const auto duplicates = RunCli({"duplicates", list_});
  EXPECT_EQ(duplicates.status, 1);
  EXPECT_EQ(duplicates.out,
            "same name: 1 \"Aladdin (USA)\", 2 \"Aladdin (Europe)\"\nduplicates: 1 group\n");
}

}  // namespace
}  // namespace tessellon
