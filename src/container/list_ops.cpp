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

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Each run of digits becomes '0' (so that it sorts where a digit would),
// its length without leading zeros, and those digits: a longer number is a
// larger one, and numbers of one length compare digit by digit.
std::u16string NaturalKey(std::u16string_view key) {
  std::u16string natural;
  natural.reserve(key.size() + 8);
  for (std::size_t i = 0; i < key.size();) {
    if (!IsDigit(key[i])) {
      natural.push_back(key[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < key.size() && IsDigit(key[end])) ++end;
    std::size_t first = i;
    while (first + 1 < end && key[first] == u'0') ++first;
    natural.push_back(u'0');
    natural.push_back(static_cast<char16_t>(end - first));
    natural.append(key.substr(first, end - first));
    i = end;
  }
  return natural;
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
}

std::u16string NameSortKey(std::u16string_view name, const SortChoices& choices) {
  std::u16string key(name);
  for (char16_t& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  if (choices.ignoreArticles) {
    for (const std::u16string_view article : {u"the ", u"an ", u"a "}) {
      // A name that is nothing but the article keeps it.
      if (key.starts_with(article) && key.size() > article.size()) {
        key.erase(0, article.size());
        break;
      }
    }
  }
  return choices.natural ? NaturalKey(key) : key;
}

std::vector<std::uint32_t> SortOrder(const GameLibrary& library) { return SortOrder(library, {}); }

std::vector<std::uint32_t> SortOrder(const GameLibrary& library, const SortChoices& choices) {
  const std::size_t count = library.Games.size();
  // Sort an index array over precomputed keys, so that each 16 KB record is
  // moved once afterwards instead of being swapped inside the sort.
  std::vector<std::u16string> keys;
  keys.reserve(count);
  for (const Game& game : library.Games) {
    keys.push_back(NameSortKey(EntryToName(game.Entry()), choices));
  }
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

}  // namespace tessellon
