// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/rom_check.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string_view>

#include "batch/folder_listing.h"
#include "batch/rom_games.h"
#include "container/codepage.h"
#include "container/file_names.h"

namespace tessellon {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Names that live elsewhere, found by open addressing: a node-based set
// would spend most of a large check allocating one node per name.
class NameTable {
 public:
  explicit NameTable(const std::vector<std::string_view>& names)
      : names_(names), slots_(std::bit_ceil(std::max<std::size_t>(16, names.size() * 2))) {}

  // Adds name `index` unless an equal name is there; returns the index of
  // the first name equal to it.
  std::uint32_t Insert(std::uint32_t index) {
    const std::size_t hash = std::hash<std::string_view>{}(names_[index]);
    for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
      Slot& slot = slots_[s];
      if (slot.index == kNone) {
        slot = {static_cast<std::uint32_t>(hash), index};
        return index;
      }
      if (slot.hash == static_cast<std::uint32_t>(hash) && names_[slot.index] == names_[index]) {
        return slot.index;
      }
    }
  }

  // The index of the first name equal to `name`, or kNone.
  std::uint32_t Find(std::string_view name) const {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
      const Slot& slot = slots_[s];
      if (slot.index == kNone) return kNone;
      if (slot.hash == static_cast<std::uint32_t>(hash) && names_[slot.index] == name) {
        return slot.index;
      }
    }
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = kNone;
  };
  std::size_t Mask() const { return slots_.size() - 1; }

  const std::vector<std::string_view>& names_;
  std::vector<Slot> slots_;
};

// The stored name as the file system would spell it, viewed in place. Names
// the editor writes are ASCII and need no conversion; the others are
// converted into `converted`, which never moves what it holds.
std::string_view GameNameAsFileName(const Game& game, std::deque<std::string>& converted) {
  const auto* begin = reinterpret_cast<const char*>(game.Entry().data() + kNameAreaOffset);
  const void* zero = std::memchr(begin, 0, kNameAreaSize);
  const std::string_view name(
      begin,
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : kNameAreaSize);
  if (std::all_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return name;
  }
  return converted.emplace_back(Cp1251ToUtf8(name));
}

RomCheckFinding Finding(RomCheckFinding::Kind kind, std::string_view name,
                        std::vector<std::uint32_t> games = {}) {
  RomCheckFinding finding;
  finding.kind = kind;
  finding.name = std::string(name);
  finding.games = std::move(games);
  return finding;
}

}  // namespace

namespace {

void CheckNames(const GameLibrary& library, const FolderListing& listing, RomCheckResult& result) {
  RomEntries entries = SelectRomEntries(listing, LetterCase::Any);
  result.notRoms = std::move(entries.notRoms);
  const std::vector<std::string>& roms = entries.roms;
  std::vector<std::string_view> romNames;
  romNames.reserve(roms.size());
  for (const std::string& entry : roms) romNames.push_back(WithoutExtension(entry));
  NameTable romTable(romNames);
  for (std::uint32_t r = 0; r < romNames.size(); ++r) romTable.Insert(r);

  const auto gameCount = static_cast<std::uint32_t>(library.Games.size());
  std::deque<std::string> converted;
  std::vector<std::string_view> gameNames;
  gameNames.reserve(gameCount);
  for (const Game& game : library.Games) gameNames.push_back(GameNameAsFileName(game, converted));
  NameTable gameTable(gameNames);
  // Games of one name chained in library order, from the first of them.
  std::vector<std::uint32_t> nextOfName(gameCount, kNone);
  std::vector<std::uint32_t> lastOfName(gameCount, kNone);  // by the first game of the name
  for (std::uint32_t i = 0; i < gameCount; ++i) {
    const std::uint32_t first = gameTable.Insert(i);
    if (first != i) nextOfName[lastOfName[first]] = i;
    lastOfName[first] = i;
    if (romTable.Find(gameNames[i]) == kNone) {
      result.findings.push_back(Finding(RomCheckFinding::GameWithoutRom, gameNames[i], {i}));
    }
  }

  for (std::uint32_t r = 0; r < roms.size(); ++r) {
    // A game read from a file may carry a name the rules would not make;
    // it still starts its ROM.
    if (gameTable.Find(romNames[r]) != kNone) continue;
    const RomGameName name = MakeRomGameName(roms[r]);
    if (name.change == RomGameName::Unchanged) {
      result.findings.push_back(Finding(RomCheckFinding::RomWithoutGame, roms[r]));
    } else {
      RomCheckFinding finding = Finding(RomCheckFinding::RomNameChanged, roms[r]);
      finding.change = name.change;
      finding.nameItWouldGet = Cp1251ToUtf8(name.stored);
      result.findings.push_back(std::move(finding));
    }
  }

  for (std::uint32_t first = 0; first < gameCount; ++first) {
    if (lastOfName[first] == kNone || nextOfName[first] == kNone) continue;
    std::vector<std::uint32_t> games;
    for (std::uint32_t i = first; i != kNone; i = nextOfName[i]) games.push_back(i);
    result.findings.push_back(Finding(RomCheckFinding::DuplicateName, gameNames[first], games));
  }
}

}  // namespace

RomCheckResult CheckAgainstRomFolder(const GameLibrary& library, const std::string& romFolder) {
  return CheckAgainstRomListing(library, ListFolder(romFolder));
}

RomCheckResult CheckAgainstRomListing(const GameLibrary& library, const FolderListing& listing) {
  RomCheckResult result;
  result.outcome = listing.outcome;
  if (!result.outcome.Ok()) return result;
  result.outcome = StopOnError([&] { CheckNames(library, listing, result); });
  return result;
}

namespace {

// Names that differ only by letter case or by "_" for a blank share this key.
std::string NearKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c == '_') c = ' ';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// A ROM's key leaves its extension out, whose letter case the console does
// not look at either.
std::string NearKeyOf(const RomCheckFinding& finding) {
  return finding.kind == RomCheckFinding::GameWithoutRom ? NearKey(finding.name)
                                                         : NearKey(WithoutExtension(finding.name));
}

}  // namespace

std::vector<std::vector<std::string>> NearMatches(const RomCheckResult& result) {
  std::map<std::string, std::vector<std::string>> gamesByKey;
  std::map<std::string, std::vector<std::string>> romsByKey;
  for (const RomCheckFinding& finding : result.findings) {
    if (finding.kind == RomCheckFinding::GameWithoutRom) {
      gamesByKey[NearKeyOf(finding)].push_back(finding.name);
    } else if (finding.kind == RomCheckFinding::RomWithoutGame) {
      romsByKey[NearKeyOf(finding)].push_back(finding.name);
    }
  }
  std::vector<std::vector<std::string>> near(result.findings.size());
  for (std::size_t i = 0; i < result.findings.size(); ++i) {
    const RomCheckFinding& finding = result.findings[i];
    if (finding.kind != RomCheckFinding::GameWithoutRom &&
        finding.kind != RomCheckFinding::RomWithoutGame) {
      continue;
    }
    const auto& others = finding.kind == RomCheckFinding::GameWithoutRom ? romsByKey : gamesByKey;
    if (const auto found = others.find(NearKeyOf(finding)); found != others.end()) {
      near[i] = found->second;
    }
  }
  return near;
}

}  // namespace tessellon
