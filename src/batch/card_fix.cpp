// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/card_fix.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "batch/folder_listing.h"
#include "batch/import_roms.h"
#include "batch/picture_match.h"
#include "batch/rom_rename.h"
#include "container/codepage.h"
#include "container/file_names.h"
#include "container/mdb_file.h"
#include "container/names.h"

namespace tessellon {
namespace {

// FAT, the card's file system, does not tell letter cases apart.
std::string Folded(std::string_view entry) {
  // Works byte by byte on UTF-8: 'A' to 'Z' occur there only as whole characters, so the loop
  // cannot alter part of a longer one. Bytes outside that range stay as they are.
  std::string folded(entry);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Entries store names as CP1251, while folder listings and findings are compared as UTF-8, so
// names are converted here before any lookup.
std::string GameFileName(const Game& game) { return Cp1251ToUtf8(EntryNameBytes(game.Entry())); }

// The folder's names as they will stand after the actions planned so far. Each accepted rename
// goes through Move, so later checks see its effect: once "A.bin" is to become "B.bin", "a.bin" is
// free and "b.bin" is taken.
class TakenNames {
 public:
  explicit TakenNames(const std::vector<std::string>& entries) {
    taken_.reserve(entries.size());
    for (const std::string& entry : entries) taken_.insert(Folded(entry));
  }
  // `to` is free for `from` when no other entry carries it.
  bool FreeFor(const std::string& from, const std::string& to) const {
    const std::string folded = Folded(to);
    // The first test lets a file change only its letter case: "game.bin" to "Game.bin" folds to a
    // name that is in the set, but it is the file's own.
    return folded == Folded(from) || !taken_.contains(folded);
  }
  void Move(const std::string& from, const std::string& to) {
    // Erase has to come before insert. In a case-only rename both names fold to the same key, and
    // the other order would drop it from the set.
    taken_.erase(Folded(from));
    taken_.insert(Folded(to));
  }

 private:
  std::unordered_set<std::string> taken_;
};

}  // namespace

CardFixPlan PlanCardFix(const GameLibrary& library, const RomCheckResult& check,
                        const std::string& romFolder,
                        const std::optional<std::string>& pictureFolder, PreferName prefer,
                        const PictureMatchOptions& matching) {
  return PlanCardFixFromListing(library, check, ListFolder(romFolder), romFolder, pictureFolder,
                                prefer, matching);
}

// Plans in passes that depend on their order. The first settles shared names and most ROMs whose
// names must change, and collects the rest; the second pairs the remaining games and ROMs by loose
// key; the third adds games for ROMs still alone; the last looks for the added games' pictures.
// The passes share `taken`, `gameNames` and `roomLeft`, so each decision narrows the later ones.
// Nothing on the card is changed here; the result is only a plan.
CardFixPlan PlanCardFixFromListing(const GameLibrary& library, const RomCheckResult& check,
                                   const FolderListing& romListing, const std::string& romFolder,
                                   const std::optional<std::string>& pictureFolder,
                                   PreferName prefer, const PictureMatchOptions& matching) {
  CardFixPlan plan;
  plan.romFolder = romFolder;
  plan.pictureFolder = pictureFolder;
  TakenNames taken(romListing.names);

  std::unordered_set<std::string> gameNames;
  gameNames.reserve(library.Games.size());
  for (const Game& game : library.Games) gameNames.insert(GameFileName(game));

  std::vector<const RomCheckFinding*> romsWithoutGame;
  std::vector<const RomCheckFinding*> gamesWithoutRom;
  // Filled by planChangedRom and read by the pairing pass, which skips these games so that they
  // are neither paired again nor reported as lacking a ROM.
  std::unordered_set<std::string> namesGivenToRoms;  // games that will find their ROM
  std::vector<MatchName> picturesFor;  // the added games' ROM stems and names, for their pictures
  // Runs parallel to picturesFor: entry i of both belongs to the same added game. It holds
  // positions rather than pointers because plan.actions may reallocate as it grows.
  std::vector<std::size_t> addActions;
  // Renaming a ROM for a game the list cannot take would only part them.
  std::uint32_t roomLeft = kMaxGamesInFile - std::min(kMaxGamesInFile, library.Count());

  // Records a finding the plan does not solve, with its reason in words. `file` matters only for
  // NameTaken, where it is the name that stands in the way.
  auto leave = [&plan](const RomCheckFinding& finding, CardFixLeft::Why why,
                       std::string file = {}) {
    std::string reason;
    switch (why) {
      case CardFixLeft::SharedName:
        reason = "several games carry this name: choose which one keeps it";
        break;
      case CardFixLeft::NoLikeName:
        reason = "no ROM file has this name or one like it";
        break;
      case CardFixLeft::SeveralLike:
        reason = "several games or ROM files have names like this one";
        break;
      case CardFixLeft::NotAFileName:
        reason = "the game's name cannot name a file";
        break;
      case CardFixLeft::NameTaken:
        reason = file + " already exists";
        break;
      case CardFixLeft::NoRoom:
        reason =
            "the list is full (a list holds at most " + std::to_string(kMaxGamesInFile) + " games)";
        break;
    }
    plan.left.push_back({finding, why, std::move(file), std::move(reason)});
  };
  auto addGame = [&](const std::string& rom, std::string newRom, std::string name,
                     bool placeholder) {
    CardFixAction action;
    action.kind = CardFixAction::AddGameForRom;
    action.rom = rom;
    action.newRom = std::move(newRom);
    action.name = std::move(name);
    action.placeholder = placeholder;
    picturesFor.push_back({std::string(WithoutExtension(rom)), Cp1251ToUtf8(action.name)});
    // Cannot wrap below zero: both paths that lead here have turned the ROM away when roomLeft is
    // 0.
    --roomLeft;
    // The size before the push is the position the new action will get.
    addActions.push_back(plan.actions.size());
    plan.actions.push_back(std::move(action));
  };

  // A ROM whose name the rules would change is renamed to the name its game
  // gets, and that game added when the list has none.
  auto planChangedRom = [&](const RomCheckFinding& finding) {
    // The check made the name already; the rules' names are 8-bit
    // characters, so the text goes back to the same bytes.
    RomGameName made;
    made.change = finding.change;
    made.stored = Utf8ToCp1251(finding.nameItWouldGet);
    std::string stored = made.stored;
    std::string newRom = RenamedEntry(finding.name, Cp1251ToUtf8(stored));
    // Only a placeholder name may be numbered: if the default name is taken, the same name with "
    // 2" is tried, then " 3", until one is free. A name that came from the ROM itself is not
    // altered to dodge a clash; it is left as NameTaken below.
    for (int number = 2;
         made.change == RomGameName::NothingLeft && !taken.FreeFor(finding.name, newRom);
         ++number) {
      stored = std::string(kDefaultGameName) + " " + std::to_string(number);
      newRom = RenamedEntry(finding.name, stored);
    }
    if (!taken.FreeFor(finding.name, newRom)) {
      leave(finding, CardFixLeft::NameTaken, newRom);
      return;
    }
    const std::string fileName = Cp1251ToUtf8(stored);
    // Room is needed only when a game must be added. With a full list, a ROM whose game is already
    // there is still renamed.
    if (!gameNames.contains(fileName) && roomLeft == 0) {
      leave(finding, CardFixLeft::NoRoom);
      return;
    }
    // The name is claimed only after both refusals, so a finding that is left changes no shared
    // state.
    taken.Move(finding.name, newRom);
    namesGivenToRoms.insert(fileName);
    if (gameNames.contains(fileName)) {
      CardFixAction action;
      action.kind = CardFixAction::RenameRom;
      action.rom = finding.name;
      action.newRom = newRom;
      plan.actions.push_back(std::move(action));
    } else {
      addGame(finding.name, newRom, stored, made.change == RomGameName::NothingLeft);
      // A later ROM that gets the same stored name now finds this game, and is planned as a rename
      // rather than as a second game.
      gameNames.insert(fileName);
    }
  };
  // The games without ROM by loose key: games come first among the findings.
  std::unordered_map<std::string, int> gameKeys;
  // Counted in a loop of its own because the next loop must know whether a key is unique among all
  // the games without a ROM.
  for (const RomCheckFinding& finding : check.findings) {
    if (finding.kind == RomCheckFinding::GameWithoutRom) ++gameKeys[PictureMatchKey(finding.name)];
  }

  for (const RomCheckFinding& finding : check.findings) {
    switch (finding.kind) {
      case RomCheckFinding::GameWithoutRom:
        gamesWithoutRom.push_back(&finding);
        break;
      case RomCheckFinding::RomWithoutGame:
        romsWithoutGame.push_back(&finding);
        break;
      case RomCheckFinding::DuplicateName:
        leave(finding, CardFixLeft::SharedName);
        break;
      case RomCheckFinding::RomNameChanged: {
        // A ROM such as "Stripe  Racer [!].bin" beside the game "Stripe
        // Racer" is that game's ROM: it waits for the loose pairs below
        // rather than becoming a game of its own.
        const std::string key = PictureMatchKey(WithoutExtension(finding.name));
        // The ROM waits only if exactly one game without a ROM has its key and no game carries the
        // exact name it would get; with such a game, the rename alone joins the two.
        if (!key.empty() && gameKeys[key] == 1 && !gameNames.contains(finding.nameItWouldGet)) {
          romsWithoutGame.push_back(&finding);
          break;
        }
        planChangedRom(finding);
        break;
      }
    }
  }

  // Loose pairs: only a key that one game and one ROM have is trusted.
  std::unordered_map<std::string, std::vector<const RomCheckFinding*>> romsByKey;
  std::unordered_map<std::string, std::vector<const RomCheckFinding*>> gamesByKey;
  for (const RomCheckFinding* rom : romsWithoutGame) {
    romsByKey[PictureMatchKey(WithoutExtension(rom->name))].push_back(rom);
  }
  for (const RomCheckFinding* game : gamesWithoutRom) {
    // Games already served are not counted, so they do not make a key ambiguous: of two games with
    // one key, if the first has got its ROM, the second can still be paired.
    if (namesGivenToRoms.contains(game->name)) continue;
    gamesByKey[PictureMatchKey(game->name)].push_back(game);
  }
  std::unordered_set<const RomCheckFinding*> paired;
  for (const RomCheckFinding* game : gamesWithoutRom) {
    if (namesGivenToRoms.contains(game->name)) continue;
    const std::string key = PictureMatchKey(game->name);
    const auto roms = romsByKey.find(key);
    // Names that all reduce to an empty key have nothing in common to pair them by. The end() test
    // also guards the use of roms->second below.
    if (key.empty() || roms == romsByKey.end()) {
      leave(*game, CardFixLeft::NoLikeName);
      continue;
    }
    // Two ROMs and one game, or one ROM and two games, are both ambiguous; each such game is
    // reported on its own.
    if (roms->second.size() != 1 || gamesByKey[key].size() != 1) {
      leave(*game, CardFixLeft::SeveralLike);
      continue;
    }
    const RomCheckFinding* rom = roms->second.front();
    CardFixAction action;
    action.rom = rom->name;
    if (rom->kind == RomCheckFinding::RomNameChanged && prefer == PreferName::Rom) {
      // The file cannot keep its name: it takes the one its game gets, and
      // the game that name.
      const std::string stored = Utf8ToCp1251(rom->nameItWouldGet);
      const std::string newRom = RenamedEntry(rom->name, rom->nameItWouldGet);
      if (!taken.FreeFor(rom->name, newRom)) {
        leave(*game, CardFixLeft::NameTaken, newRom);
        continue;
      }
      taken.Move(rom->name, newRom);
      CardFixAction move;
      move.kind = CardFixAction::RenameRom;
      move.rom = rom->name;
      move.newRom = newRom;
      // The file's rename goes into the plan before the game's, whose `rom` already gives the
      // file's new name.
      plan.actions.push_back(std::move(move));
      action.kind = CardFixAction::RenameGame;
      action.game = game->games.front();
      action.name = stored;
      action.rom = newRom;
    } else if (prefer == PreferName::Rom) {
      action.kind = CardFixAction::RenameGame;
      action.game = game->games.front();
      // The file keeps its name here, so `taken` needs no update.
      action.name = MakeRomGameName(rom->name).stored;
    } else {
      action.kind = CardFixAction::RenameRom;
      action.newRom = RenamedEntry(rom->name, game->name);
      // Tested before Move, so a name that cannot be a file's never enters the set. An empty name
      // would leave the file without a stem, and '/' would point into another folder.
      if (game->name.empty() || game->name.find('/') != std::string::npos) {
        leave(*game, CardFixLeft::NotAFileName);
        continue;
      }
      if (!taken.FreeFor(rom->name, action.newRom)) {
        leave(*game, CardFixLeft::NameTaken, action.newRom);
        continue;
      }
      taken.Move(rom->name, action.newRom);
    }
    // Reached only when the pair is planned. A ROM whose pair was refused stays out of the set and
    // is handled by the next loop.
    paired.insert(rom);
    plan.actions.push_back(std::move(action));
  }

  for (const RomCheckFinding* rom : romsWithoutGame) {
    if (paired.contains(rom)) continue;
    if (rom->kind == RomCheckFinding::RomNameChanged) {
      // This ROM waited for a loose pair and got none, so it is now treated like the other ROMs
      // whose names must change.
      planChangedRom(*rom);
      continue;
    }
    if (roomLeft == 0) {
      leave(*rom, CardFixLeft::NoRoom);
      continue;
    }
    const RomGameName made = MakeRomGameName(rom->name);
    // The empty newRom means that the file keeps its name.
    addGame(rom->name, {}, made.stored, made.change == RomGameName::NothingLeft);
  }

  // The picture folder is listed only when games were added, and all of them are matched in one
  // call.
  if (pictureFolder && !addActions.empty()) {
    const FolderListing pictures = ListFolder(*pictureFolder);
    const PictureMatches matches = MatchPictures(picturesFor, pictures.names, matching);
    for (std::size_t i = 0; i < addActions.size(); ++i) {
      if (matches.pictures[i]) plan.actions[addActions[i]].picture = *matches.pictures[i];
    }
  }
  return plan;
}

// Renames each tidied game together with its ROM, since the two are tied by name alone. If the ROM
// cannot take the new name, the game keeps its old one too. An empty romFolder plans renames of
// games only.
CardFixPlan PlanTidyRenames(const GameLibrary& library, const TidyPlan& tidy,
                            const std::string& romFolder) {
  CardFixPlan plan;
  plan.romFolder = romFolder;
  TakenNames taken(romFolder.empty() ? std::vector<std::string>() : ListFolder(romFolder).names);
  for (const TidyChange& change : tidy.changes) {
    // A plan made before the list changed renames no game that no longer
    // carries the name it saw.
    if (change.game >= library.Count() ||
        EntryNameBytes(library.Games[change.game].Entry()) != change.before) {
      continue;
    }
    CardFixAction rename;
    rename.kind = CardFixAction::RenameGame;
    rename.game = change.game;
    rename.name = change.after;
    const std::string rom =
        romFolder.empty() ? std::string() : FindRomEntry(romFolder, Cp1251ToUtf8(change.before));
    if (!rom.empty()) {
      // Only the stem changes. The extension is appended with no separator, so FileExtension has
      // to supply the dot.
      const std::string newRom = Cp1251ToUtf8(change.after) + std::string(FileExtension(rom));
      if (!taken.FreeFor(rom, newRom)) {
        // There is no check result to draw on here, so a finding is built by hand to report the
        // game in plan.left.
        RomCheckFinding finding;
        finding.kind = RomCheckFinding::GameWithoutRom;
        finding.name = Cp1251ToUtf8(change.before);
        finding.games = {change.game};
        plan.left.push_back(
            {std::move(finding), CardFixLeft::NameTaken, newRom, newRom + " already exists"});
        continue;
      }
      taken.Move(rom, newRom);
      CardFixAction move;
      move.kind = CardFixAction::RenameRom;
      move.rom = rom;
      move.newRom = newRom;
      plan.actions.push_back(std::move(move));
      rename.rom = newRom;
    }
    plan.actions.push_back(std::move(rename));
  }
  return plan;
}

// The library must still be as it was before the action, because a renamed game's old name is read
// from it. An index past the end gives an empty old name instead of a bad read.
std::string DescribeCardFix(const CardFixAction& action, const GameLibrary& library) {
  switch (action.kind) {
    case CardFixAction::RenameRom:
      return "rename ROM " + action.rom + " to " + action.newRom;
    case CardFixAction::RenameGame: {
      const std::string old =
          action.game < library.Count() ? GameFileName(library.Games[action.game]) : std::string();
      std::string line = "rename game " + std::to_string(action.game) + " \"" + old + "\" to \"" +
                         Cp1251ToUtf8(action.name) + "\"";
      return action.rom.empty() ? line : line + " (ROM " + action.rom + ")";
    }
    case CardFixAction::AddGameForRom: {
      std::string line = "add game \"" + Cp1251ToUtf8(action.name) + "\" for ";
      line += action.newRom.empty() ? action.rom : action.rom + ", renamed to " + action.newRom;
      if (!action.picture.empty()) line += ", picture " + action.picture;
      if (action.placeholder) line += " (no character the console can show: a placeholder name)";
      return line;
    }
  }
  return {};
}

}  // namespace tessellon
