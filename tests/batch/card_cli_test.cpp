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
  EXPECT_EQ(RunCli({"list", dir_.File("OUT.DAT")}).out,
            "0\tMs Pac-Man\n1\tSonic (USA)\n2\tTails\n");
  EXPECT_EQ(ReadBytes(list_), before);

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
  ASSERT_EQ(RunCli({"add", list_, "Alpha", "Delta"}).status, 0);
  const auto findings = RunCli({"check", list_, Roms()});
  EXPECT_EQ(findings.status, 1) << findings.err;
  EXPECT_EQ(findings.out,
            "game 3 has no ROM: Delta\n"
            "ROM name cannot be a game name: Gamma: 2.bin would be \"Gamma 2\" (characters the "
            "console cannot show left out)\n"
            "duplicate name: Alpha (games 0, 2)\n");

  WriteBytes(dir_.File("not-a-list"), {1, 2, 3});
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
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read the folder"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(list_), before);
}

}  // namespace
}  // namespace tessellon
