// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/list_ops.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "container/names.h"

namespace tessellon {
namespace {

void FillNewGame(Game& game, std::string_view name) {
  NameToEntry(SanitizeGameName(name), game.Entry());
  BlankPictureBlock(game.Picture());
}

// Lower-cases only A-Z, as the sort key wants; Cyrillic and the rest stay.
std::u16string SortKey(const Game& game) {
  std::u16string key = EntryToName(game.Entry());
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return key;
}

}  // namespace

void AddGame(GameLibrary& library, std::string_view name) {
  Game game;
  FillNewGame(game, name);
  library.Games.push_back(game);
}

void InsertGame(GameLibrary& library, std::uint32_t index, std::string_view name) {
  if (index >= library.Count()) {
    AddGame(library, name);
    return;
  }
  Game game;
  FillNewGame(game, name);
  library.Games.insert(library.Games.begin() + index, game);
}

void DeleteGame(GameLibrary& library, std::uint32_t index) {
  if (index >= library.Count()) return;
  library.Games.erase(library.Games.begin() + index);
}

void MoveGame(GameLibrary& library, std::uint32_t from, std::uint32_t to) {
  const std::uint32_t count = library.Count();
  if (from >= count) return;
  if (to >= count) to = count - 1;
  auto games = library.Games.begin();
  if (to < from) {
    std::rotate(games + to, games + from, games + from + 1);
  } else if (to > from) {
    std::rotate(games + from, games + from + 1, games + to + 1);
  }
}

void ClearLibrary(GameLibrary& library) {
  library.Games.clear();
  library.Games.shrink_to_fit();
  library.SelectedIndex = -1;
}

bool CompareGameNames(const Game& a, const Game& b) { return SortKey(a) < SortKey(b); }

std::vector<std::uint32_t> SortOrder(const GameLibrary& library) {
  const std::size_t count = library.Games.size();
  // Sort an index array over precomputed keys, so that each 16 KB record is
  // moved once afterwards instead of being swapped inside the sort.
  std::vector<std::u16string> keys;
  keys.reserve(count);
  for (const Game& game : library.Games) keys.push_back(SortKey(game));
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // Games whose names compare equal keep their order, so sorting a sorted
  // list changes nothing.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  return order;
}

bool ApplyOrder(GameLibrary& library, const std::vector<std::uint32_t>& order) {
  const std::size_t count = library.Games.size();
  bool changed = false;
  // Apply the permutation in place, cycle by cycle, with one spare record.
  std::vector<bool> placed(count, false);
  for (std::size_t start = 0; start < count; ++start) {
    if (placed[start] || order[start] == start) continue;
    changed = true;
    Game spare = library.Games[start];
    std::size_t at = start;
    while (order[at] != start) {
      library.Games[at] = library.Games[order[at]];
      placed[at] = true;
      at = order[at];
    }
    library.Games[at] = spare;
    placed[at] = true;
  }
  return changed;
}

bool SortGames(GameLibrary& library) {
  library.SelectedIndex = -1;
  return ApplyOrder(library, SortOrder(library));
}

}  // namespace tessellon
