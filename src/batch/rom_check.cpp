#include "batch/rom_check.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "batch/folder_listing.h"
#include "batch/rom_games.h"
#include "container/codepage.h"
#include "container/names.h"

namespace tessellon {
namespace {

// The stored name as the file system would spell it. Names the editor
// writes are ASCII and need no conversion, which keeps a large check fast.
std::string GameNameAsFileName(const Game& game) {
  std::string name = EntryNameBytes(game.Entry());
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? name : Cp1251ToUtf8(name);
}

RomCheckFinding Finding(RomCheckFinding::Kind kind, std::string name,
                        std::vector<std::uint32_t> games = {}) {
  RomCheckFinding finding;
  finding.kind = kind;
  finding.name = std::move(name);
  finding.games = std::move(games);
  return finding;
}

}  // namespace

RomCheckResult CheckAgainstRomFolder(const GameLibrary& library, const std::string& romFolder) {
  RomCheckResult result;
  const FolderListing listing = ListFolder(romFolder);
  if (!listing.ok) {
    result.error = listing.error;
    return result;
  }
  result.folderRead = true;

  std::vector<std::string_view> roms;
  std::unordered_set<std::string_view> romNames;
  roms.reserve(listing.names.size());
  romNames.reserve(listing.names.size());
  for (const std::string& entry : listing.names) {
    if (!IsRomFileName(entry)) continue;
    roms.push_back(entry);
    romNames.insert(EntryGameName(entry));
  }

  std::vector<std::string> gameNames;
  gameNames.reserve(library.Games.size());
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> gamesByName;
  gamesByName.reserve(library.Games.size());
  for (const Game& game : library.Games) gameNames.push_back(GameNameAsFileName(game));
  for (std::uint32_t i = 0; i < gameNames.size(); ++i) {
    gamesByName[gameNames[i]].push_back(i);
    if (!romNames.contains(gameNames[i])) {
      result.findings.push_back(Finding(RomCheckFinding::GameWithoutRom, gameNames[i], {i}));
    }
  }

  for (std::string_view entry : roms) {
    // A game read from a file may carry a name the rules would not make;
    // it still starts its ROM.
    if (gamesByName.contains(EntryGameName(entry))) continue;
    const RomGameName name = MakeRomGameName(entry);
    if (name.change == RomGameName::Unchanged) {
      result.findings.push_back(Finding(RomCheckFinding::RomWithoutGame, std::string(entry)));
    } else {
      RomCheckFinding finding = Finding(RomCheckFinding::RomNameChanged, std::string(entry));
      finding.change = name.change;
      finding.nameItWouldGet = Cp1251ToUtf8(name.stored);
      result.findings.push_back(std::move(finding));
    }
  }

  for (std::uint32_t i = 0; i < gameNames.size(); ++i) {
    const std::vector<std::uint32_t>& same = gamesByName[gameNames[i]];
    if (same.size() > 1 && same.front() == i) {
      result.findings.push_back(Finding(RomCheckFinding::DuplicateName, gameNames[i], same));
    }
  }
  return result;
}

}  // namespace tessellon
