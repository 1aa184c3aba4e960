// SPDX-License-Identifier: GPL-3.0-or-later
// A card folder's listing as raw name bytes (and entry types) and a list of
// games with raw names: the check and the fix plan made from them must never
// give a game an empty name, touch an entry that is no ROM file, or plan two
// files under one name as FAT sees names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "batch/card_fix.h"
#include "batch/folder_listing.h"
#include "batch/rom_check.h"
#include "container/names.h"

namespace {

std::string Folded(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

// Records end at '\n'. A record's first byte: bit 7 set, a game of that name
// (the rest, raw); otherwise a folder entry of type (byte & 7) % 7 whose name
// is the rest, also a game's name when bit 3 is set. Bit 6 of the first
// byte of the input prefers the game's name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  if (size == 0) return 0;
  const PreferName prefer = (data[0] & 0x40) != 0 ? PreferName::Game : PreferName::Rom;
  FolderListing listing;
  GameLibrary library;
  auto addGame = [&library](const std::string& name) {
    Game& game = library.Games.emplace_back();
    const std::size_t length = std::min<std::size_t>(name.size(), kMaxGameNameLength);
    std::copy_n(name.begin(), length, game.Entry().begin() + 4);
  };
  std::size_t at = 0;
  while (at < size) {
    std::size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    if (end > at) {
      const std::uint8_t kind = data[at];
      std::string name(reinterpret_cast<const char*>(data + at + 1), end - at - 1);
      name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
      if ((kind & 0x80) != 0) {
        addGame(name);
      } else if (!name.empty() && name.find('/') == std::string::npos &&
                 std::find(listing.names.begin(), listing.names.end(), name) ==
                     listing.names.end()) {  // a folder holds each name once
        if ((kind & 8) != 0) addGame(name);
        listing.names.push_back(name);
        listing.types.push_back(static_cast<EntryType>((kind & 7) % 7));
      }
    }
    at = end + 1;
  }
  // In the order a listing of the folder has.
  std::vector<std::size_t> order(listing.names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return FolderEntryLess(listing.names[a], listing.names[b]);
  });
  FolderListing sorted;
  for (const std::size_t i : order) {
    sorted.names.push_back(listing.names[i]);
    sorted.types.push_back(listing.types[i]);
  }

  const RomCheckResult check = CheckAgainstRomListing(library, sorted);
  if (!check.outcome.Ok()) return 0;
  std::set<std::string> notRoms;
  for (const NotARom& entry : check.notRoms) notRoms.insert(entry.entry);
  const CardFixPlan plan =
      PlanCardFixFromListing(library, check, sorted, "card", std::nullopt, prefer);
  std::set<std::string> targets;
  for (const CardFixAction& action : plan.actions) {
    if (!action.rom.empty() && notRoms.contains(action.rom)) std::abort();
    if (action.kind == CardFixAction::AddGameForRom &&
        EntryNameBytes(Game().Entry()) == action.name) {
      std::abort();  // a game without a name
    }
    if (!action.newRom.empty()) {
      if (action.newRom.find('/') != std::string::npos) std::abort();
      if (!targets.insert(Folded(action.newRom)).second) std::abort();
    }
    DescribeCardFix(action, library);
  }
  return 0;
}
