// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/rom_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::MakeGame;
using testing::TempDir;
using testing::WriteBytes;

// One finding as a line, so that the whole outcome reads as one table.
std::string Describe(const RomCheckFinding& finding) {
  // Each row number brings its own leading blank, so the texts below end in a bare colon: rows 1
  // and 3 give "duplicate: 1 3 Tails".
  std::string games;
  for (std::uint32_t game : finding.games) {
    games += ' ';
    games += std::to_string(game);
  }
  // There is no default branch, so a compiler that warns about unhandled enum values can point
  // here when a kind is added. The return after the switch covers values that no case handles.
  switch (finding.kind) {
    case RomCheckFinding::GameWithoutRom:
      return "no ROM:" + games + " " + finding.name;
    case RomCheckFinding::RomWithoutGame:
      return "no game: " + finding.name;
    case RomCheckFinding::RomNameChanged:
      return "changed: " + finding.name + " -> " + finding.nameItWouldGet + " (" +
             RomNameChangeText(finding.change) + ")";
    case RomCheckFinding::DuplicateName:
      return "duplicate:" + games + " " + finding.name;
  }
  return "";
}

std::vector<std::string> Check(const GameLibrary& library, const std::string& folder) {
  const RomCheckResult result = CheckAgainstRomFolder(library, folder);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
  // function that returns a vector. After a failed check the findings gathered so far are still
  // listed.
  EXPECT_TRUE(result.outcome.Ok()) << result.outcome.reason;
  std::vector<std::string> lines;
  for (const RomCheckFinding& finding : result.findings) lines.push_back(Describe(finding));
  return lines;
}

TEST(RomCheck, ListsEveryMismatchBetweenGamesAndRoms) {
  TempDir dir;
  const std::string longName(56, 'L');
  // The files cover an upper-case extension, a name differing only in case, a dot that is dropped,
  // a byte that is not UTF-8, a name one character too long, a Cyrillic name and a file that is no
  // ROM.
  for (const std::string& name :
       {std::string("Sonic.bin"), std::string("Tails.GEN"), std::string("sonic.gen"),
        std::string("Amy.bin"), std::string("Ms. Pac-Man.bin"), std::string("Caf\xe9.bin"),
        longName + ".bin", std::string("\xd0\x90\xd0\xb1.bin"), std::string("Knuckles.txt")}) {
    WriteBytes(dir.File(name), {});
  }
  GameLibrary library;
  // "\xc0\xe1" is the Windows-1251 form of the Cyrillic name that the ROM file spells in UTF-8.
  // The two pair up, so neither appears among the findings.
  for (const char* name : {"Sonic", "Tails", "Knuckles", "Tails", "\xc0\xe1", "Ms Pac-Man"}) {
    library.Games.push_back(MakeGame(name, 1));
  }

  // Games without a ROM come first in list order, then the ROMs in folder order, then duplicate
  // names. Tails.GEN serves both games called Tails, so the extension's case does not matter,
  // while sonic.gen finds no game because the name's case does. Ms. Pac-Man shows up twice: the
  // game lacks a ROM of its exact name, and the ROM would get a changed name. In "Caf\xe9" the
  // last byte is a Cyrillic letter in Windows-1251, written as "i".
  EXPECT_EQ(Check(library, dir.Path().string()),
            (std::vector<std::string>{
                "no ROM: 2 Knuckles",
                "no ROM: 5 Ms Pac-Man",
                "no game: Amy.bin",
                "changed: Caf\xe9.bin -> Cafi (not UTF-8: read as Windows-1251)",
                "changed: " + longName + ".bin -> " + std::string(55, 'L') +
                    " (name longer than 55 characters)",
                "changed: Ms. Pac-Man.bin -> Ms Pac-Man (characters the console cannot show "
                "left out)",
                "no game: sonic.gen",
                "duplicate: 1 3 Tails",
            }));
}

TEST(RomCheck, MatchingListIsClean) {
  TempDir dir;
  WriteBytes(dir.File("Alpha.bin"), {});
  WriteBytes(dir.File("Beta.gen"), {});
  WriteBytes(dir.File("Beta.png"), {});
  GameLibrary library;
  // The games are listed in the opposite order to the files: pairing goes by name, not by
  // position. Beta.png must not be reported as a ROM without a game.
  library.Games.push_back(MakeGame("Beta", 1));
  library.Games.push_back(MakeGame("Alpha", 2));
  EXPECT_TRUE(Check(library, dir.Path().string()).empty());
  // The temporary TempDir lives until the end of the full expression, so its folder still exists
  // while Check runs.
  EXPECT_TRUE(Check(GameLibrary{}, TempDir().Path().string()).empty());
}

// A game and a ROM whose names differ only by letter case or "_" for a
// blank are named beside each other; other likenesses, and the findings that
// are no game or ROM alone, get none.
TEST(RomCheck, NearMatchesPairGamesAndRomsThatDifferOnlyInCaseOrUnderscores) {
  TempDir dir;
  for (const char* rom : {"sonic_the_hedgehog.BIN", "Streets of Rage.gen", "Streets_of_rage.bin",
                          "Columns II.bin", "Ecco.bin"}) {
    WriteBytes(dir.File(rom), {});
  }
  GameLibrary library;
  // "Columns 2" against "Columns II" and "Ecco." against "Ecco" are likenesses that must not count
  // here. The repeated "Ecco." adds a duplicate finding, which gets no near match either.
  for (const char* name :
       {"Sonic The Hedgehog", "Streets Of Rage", "Columns 2", "Ecco.", "Ecco."}) {
    library.Games.push_back(MakeGame(name, 1));
  }
  const RomCheckResult result = CheckAgainstRomFolder(library, dir.Path().string());
  ASSERT_TRUE(result.outcome.Ok());
  const std::vector<std::vector<std::string>> near = NearMatches(result);
  // near runs parallel to the findings, one list for each, even if empty. The loop below indexes
  // both with the same i, so unequal lengths must stop the test here.
  ASSERT_EQ(near.size(), result.findings.size());
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < near.size(); ++i) {
    // The "~" is written even when no names follow, so an empty list of near matches stays visible
    // in the expected text.
    std::string line = Describe(result.findings[i]) + " ~";
    for (const std::string& name : near[i]) line += " [" + name + "]";
    lines.push_back(line);
  }
  // The pairing is seen from both sides: a game names its ROM files with extension, a ROM names
  // the game. One game may have several partners, as "Streets Of Rage" does with two files, and
  // each of those points back to it.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "no ROM: 0 Sonic The Hedgehog ~ [sonic_the_hedgehog.BIN]",
                       "no ROM: 1 Streets Of Rage ~ [Streets of Rage.gen] [Streets_of_rage.bin]",
                       "no ROM: 2 Columns 2 ~",
                       "no ROM: 3 Ecco. ~",
                       "no ROM: 4 Ecco. ~",
                       "no game: Columns II.bin ~",
                       "no game: Ecco.bin ~",
                       "no game: sonic_the_hedgehog.BIN ~ [Sonic The Hedgehog]",
                       "no game: Streets of Rage.gen ~ [Streets Of Rage]",
                       "no game: Streets_of_rage.bin ~ [Streets Of Rage]",
                       "duplicate: 3 4 Ecco. ~",
                   }));
}

}  // namespace
}  // namespace tessellon
