// SPDX-License-Identifier: GPL-3.0-or-later
// What can be done about the findings of a check against a ROM folder, as a
// plan the user sees before anything happens. Nothing in a plan deletes a
// file; names that several games carry are listed, never fixed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/picture_match.h"
#include "batch/rom_check.h"
#include "container/game.h"
#include "container/tidy_names.h"

namespace tessellon {

// Which name wins when a game and a ROM differ only loosely.
enum class PreferName { Rom, Game };

struct CardFixAction {
  enum Kind {
    RenameRom,      // the ROM file `rom` becomes `newRom`; the games stay
    RenameGame,     // game `game` takes the name `name`, the ROM file `rom` carries (if any)
    AddGameForRom,  // a game `name` is added for `rom` (renamed to `newRom` first when set)
  };
  Kind kind = RenameRom;
  std::uint32_t game = 0;  // RenameGame: the game, by index
  std::string rom;         // the ROM entry as it is now
  std::string newRom;      // RenameRom, and AddGameForRom when the file is renamed too
  std::string name;        // RenameGame, AddGameForRom: the 8-bit name the game gets
  std::string picture;     // AddGameForRom: the picture entry of the picture folder; empty for none
  bool placeholder = false;  // the ROM's name left nothing the console can show
};

// A finding the plan leaves as it is, and why.
struct CardFixLeft {
  enum Why {
    SharedName,    // several games carry the name
    NoLikeName,    // no ROM file has this name or one like it
    SeveralLike,   // several games or ROM files have names like this one
    NotAFileName,  // the game's name cannot name a file
    NameTaken,     // another file already carries the new name `file`
    NoRoom,        // the list holds as many games as its file can count
  };
  RomCheckFinding finding;
  Why why = SharedName;
  std::string file;
  std::string reason;  // the same in an English line
};

struct CardFixPlan {
  std::string romFolder;
  std::optional<std::string> pictureFolder;
  std::vector<CardFixAction> actions;
  std::vector<CardFixLeft> left;
};

// Plans the fix of `check`, made against `romFolder` for `library`:
// - a ROM whose name the rules would change is renamed to the name its game
//   gets (and that game is added when the list has none of that name);
// - a game without ROM and a ROM without game whose names have the same
//   PictureMatchKey, each the only one of that key, are paired: the game
//   takes the ROM's name, or the ROM the game's (`prefer`);
// - any other ROM without game is added as a game, with the picture of its
//   name from `pictureFolder` when one is given.
// A new file name that another file of the folder carries (letter case
// aside) is left out, with the reason; a placeholder name takes the first
// free number instead ("NewGame 2"). No more games are added than the list
// has room for, and a ROM whose game would not fit keeps its name.
CardFixPlan PlanCardFix(const GameLibrary& library, const RomCheckResult& check,
                        const std::string& romFolder,
                        const std::optional<std::string>& pictureFolder = std::nullopt,
                        PreferName prefer = PreferName::Rom,
                        const PictureMatchOptions& matching = {});
// The same with the ROM folder's listing already made (`check` made from it).
CardFixPlan PlanCardFixFromListing(const GameLibrary& library, const RomCheckResult& check,
                                   const FolderListing& romListing, const std::string& romFolder,
                                   const std::optional<std::string>& pictureFolder = std::nullopt,
                                   PreferName prefer = PreferName::Rom,
                                   const PictureMatchOptions& matching = {});

// The renames of a tidy plan as a card fix: each game takes its new name
// and the ROM file of its old name (FindRomEntry) is renamed with it, its
// extension kept. A game without ROM file is only renamed; one whose new
// file name another file carries (letter case aside) is left, with the
// reason; a change whose game no longer carries its old name is dropped.
// An action's `rom` is empty for a game that has no ROM file, and
// for every game when `romFolder` is empty (names alone). The document's
// ApplyCardFix then makes it one step for Undo, files included.
CardFixPlan PlanTidyRenames(const GameLibrary& library, const TidyPlan& tidy,
                            const std::string& romFolder);

// One line for a planned action, in UTF-8, for reports and the command line.
std::string DescribeCardFix(const CardFixAction& action, const GameLibrary& library);

}  // namespace tessellon
