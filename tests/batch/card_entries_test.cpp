// SPDX-License-Identifier: GPL-3.0-or-later
// Card entries that carry a ROM extension but are no ROM files: every
// command that looks at a card passes them over with the reason, and none
// of them becomes a game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "batch/card_fix.h"
#include "batch/import_roms.h"
#include "batch/list_export.h"
#include "batch/rom_check.h"
#include "batch/rom_games.h"
#include "batch/rom_rename.h"
#include "batch_fixtures.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::PictureFiles;
using testing::TempDir;
using testing::WriteBytes;

// A card folder with two ROM files (one reached through a link) beside every
// kind of entry that only looks like one.
struct Card {
  TempDir dir;
  std::string roms = (dir.Path() / "roms").string();
  Card() {
    std::filesystem::create_directory(roms);
    for (const char* file : {"Real.bin", ".bin", "._Sonic.bin", ".hidden.gen", "notes.txt"}) {
      WriteBytes(roms + "/" + file, {1, 2, 3});
    }
    std::filesystem::create_directory(roms + "/Folder.bin");
    EXPECT_EQ(::mkfifo((roms + "/Pipe.gen").c_str(), 0644), 0);
    std::filesystem::create_symlink("nowhere.bin", roms + "/Dangling.bin");
    std::filesystem::create_symlink("Real.bin", roms + "/Linked.bin");
  }
};

const std::map<std::string, NotARom::Why> kNotRoms = {
    {".bin", NotARom::NoName},
    {"._Sonic.bin", NotARom::DotFile},
    {".hidden.gen", NotARom::DotFile},
    {"Folder.bin", NotARom::NotRegularFile},
    {"Pipe.gen", NotARom::NotRegularFile},
    {"Dangling.bin", NotARom::NotRegularFile},
};

std::map<std::string, NotARom::Why> ByEntry(const std::vector<NotARom>& entries) {
  std::map<std::string, NotARom::Why> byEntry;
  for (const NotARom& entry : entries) byEntry[entry.entry] = entry.why;
  return byEntry;
}

std::vector<std::string> Names(const GameLibrary& library) {
  std::vector<std::string> names;
  for (const Game& game : library.Games) names.push_back(EntryNameBytes(game.Entry()));
  return names;
}

// What one command made of the card: the games it added (or would add) and
// the entries it passed over.
struct Seen {
  std::vector<std::string> games;
  std::vector<NotARom> notRoms;
};

TEST(CardEntries, EveryCardCommandPassesOverEntriesThatAreNoRomFiles) {
  const Card card;
  const std::vector<std::string> bothRoms = {"Linked", "Real"};
  const struct {
    const char* command;
    std::function<Seen()> run;
  } commands[] = {
      {"import-roms",
       [&] {
         GameLibrary library;
         const RomImportResult result = ImportRomList(library, card.roms);
         return Seen{Names(library), result.notRoms};
       }},
      {"import-games",
       [&] {
         GameLibrary library;
         const RomGamesResult result =
             ImportGamesFromRoms(library, card.roms, card.roms, PictureFiles());
         return Seen{Names(library), result.notRoms};
       }},
      {"check --fix",
       [&] {
         const GameLibrary library;
         const RomCheckResult check = CheckAgainstRomFolder(library, card.roms);
         Seen seen{{}, check.notRoms};
         for (const CardFixAction& action : PlanCardFix(library, check, card.roms).actions) {
           EXPECT_EQ(action.kind, CardFixAction::AddGameForRom) << action.rom;
           seen.games.push_back(action.name);
         }
         return seen;
       }},
      {"export-csv --rom-dir",
       [&] {
         GameLibrary library;
         for (const char* name : {"Real", "Linked", "Folder", "Pipe", "Dangling", ""}) {
           AddGame(library, name);
         }
         const RomFilesFound found = FindRomFiles(library, card.roms);
         Seen seen{{}, found.notRoms};
         for (std::size_t i = 0; i < found.presence.size(); ++i) {
           if (found.presence[i]) seen.games.push_back(Names(library)[i]);
         }
         std::sort(seen.games.begin(), seen.games.end());
         return seen;
       }},
  };
  for (const auto& command : commands) {
    const Seen seen = command.run();
    EXPECT_EQ(seen.games, bothRoms) << command.command;
    EXPECT_EQ(ByEntry(seen.notRoms), kNotRoms) << command.command;
  }
}

// The ROM of a renamed game (rename --rom-dir, the window's Apply) is a ROM
// file too: a folder or a link to nothing of that name is not renamed, and no
// game of an empty name takes ".bin".
TEST(CardEntries, TheRomOfAGameIsNeverAnEntryThatIsNoRomFile) {
  const Card card;
  EXPECT_EQ(FindRomEntry(card.roms, "Real"), "Real.bin");
  EXPECT_EQ(FindRomEntry(card.roms, "Linked"), "Linked.bin");
  for (const char* name : {"Folder", "Pipe", "Dangling", "", "._Sonic"}) {
    EXPECT_EQ(FindRomEntry(card.roms, name), "") << '"' << name << '"';
  }
  // A game read from a list with an empty name matches no ROM either.
  GameLibrary library;
  library.Games.resize(1);
  const RomCheckResult check = CheckAgainstRomFolder(library, card.roms);
  ASSERT_FALSE(check.findings.empty());
  EXPECT_EQ(check.findings.front().kind, RomCheckFinding::GameWithoutRom);
}

TEST(CardEntries, ReasonsNameWhatTheEntryIs) {
  const Card card;
  const RomCheckResult check = CheckAgainstRomFolder({}, card.roms);
  std::map<std::string, std::string> reasons;
  for (const NotARom& entry : check.notRoms) reasons[entry.entry] = NotARomText(entry);
  EXPECT_EQ(reasons[".bin"], "no name before the extension");
  EXPECT_EQ(reasons["._Sonic.bin"], "a hidden file (its name starts with a dot)");
  EXPECT_EQ(reasons["Folder.bin"], "not a regular file (a folder)");
  EXPECT_EQ(reasons["Pipe.gen"], "not a regular file (a FIFO)");
  EXPECT_EQ(reasons["Dangling.bin"], "not a regular file (a link to nothing)");
}

}  // namespace
}  // namespace tessellon
