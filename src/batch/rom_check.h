// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing the games of a library with the ROM files of a card folder: a
// game is started by the ROM file of its name, so every mismatch is a game
// that cannot start or a ROM that cannot be reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/folder_listing.h"
#include "batch/import_roms.h"
#include "container/game.h"

namespace tessellon {

struct RomCheckFinding {
  enum Kind {
    GameWithoutRom,  // no ROM file carries the game's name
    RomWithoutGame,  // no game carries the ROM file's name
    RomNameChanged,  // the name rules would give the game another name, so it never matches
    DuplicateName,   // more than one game carries this name
  };
  Kind kind = GameWithoutRom;
  std::string name;                  // the game's name, or the ROM entry, as UTF-8
  std::vector<std::uint32_t> games;  // the games concerned, by index
  RomGameName::Change change = RomGameName::Unchanged;  // RomNameChanged: why
  std::string nameItWouldGet;                           // RomNameChanged: as UTF-8
};

struct RomCheckResult {
  BatchOutcome outcome;  // Done, FolderUnreadable or Stopped (memory ran out)
  // Games without ROM in library order, then the ROM findings in folder
  // order, then duplicates in the order of their first game.
  std::vector<RomCheckFinding> findings;
  // Entries with a ROM extension that are no ROM files: never compared.
  std::vector<NotARom> notRoms;
};

// Game names are compared with ROM file names (".bin" and ".gen" in any
// letter case, the extension left aside) byte for byte: the console looks a
// ROM up by the name exactly as stored. A ROM whose name the rules would
// change and that no game carries as it stands is reported once, as
// RomNameChanged, not also as without game.
RomCheckResult CheckAgainstRomFolder(const GameLibrary& library, const std::string& romFolder);
// The same on a listing already made.
RomCheckResult CheckAgainstRomListing(const GameLibrary& library, const FolderListing& listing);

// For each finding of `result`, in its order, the names of the other side
// that nearly share its name: for a game without ROM the ROMs without game,
// and for a ROM without game the games without ROM, whose names differ from
// it only by letter case or by "_" for a blank (a ROM's extension aside).
// The console would still miss them, but a person sees the same name.
// Empty for every other finding.
std::vector<std::vector<std::string>> NearMatches(const RomCheckResult& result);

}  // namespace tessellon
