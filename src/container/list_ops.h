// SPDX-License-Identifier: GPL-3.0-or-later
// The operations that change the number and order of games. None of them
// touches Modified: marking the list as changed is the calling command's job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "container/game.h"

namespace tessellon {

// A row of -1 ("none") reaches these as the largest unsigned value, so it
// always counts as a position past the end.
inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

// Appends a game with the filtered name and a blank (black) picture.
void AddGame(GameLibrary& library, std::string_view name);
// Inserts at index, or appends when index >= Count.
void InsertGame(GameLibrary& library, std::uint32_t index, std::string_view name);
// Nothing when index >= Count.
void DeleteGame(GameLibrary& library, std::uint32_t index);
// A move, not an exchange; to past the end means the last place; nothing when from >= Count.
void MoveGame(GameLibrary& library, std::uint32_t from, std::uint32_t to);
// No games; FilePath and Modified stay.
void ClearLibrary(GameLibrary& library);
// The name order (Latin letters without case, then UTF-16 code values) as a
// permutation: position i of the sorted list takes the
// game now at order[i]. Games whose names compare equal keep their order.
std::vector<std::uint32_t> SortOrder(const GameLibrary& library);
// Puts the games in `order` (a permutation of 0 .. Count - 1), moving each
// record once. Returns true when any game changed its place.
bool ApplyOrder(GameLibrary& library, const std::vector<std::uint32_t>& order);
// Orders a user may choose besides the plain name order. Either keeps games
// whose keys compare equal in their order.
struct SortChoices {
  bool natural = false;         // runs of digits by their value: "Game 9" before "Game 10"
  bool ignoreArticles = false;  // a leading "The ", "A " or "An " left aside
  bool operator==(const SortChoices&) const = default;
};
// The text that name order compares for a name (as EntryToName gives it):
// the plain key is the name with A-Z in lower case; the choices rewrite it
// so that comparing keys by code values gives the chosen order.
std::u16string NameSortKey(std::u16string_view name, const SortChoices& choices = {});
std::vector<std::uint32_t> SortOrder(const GameLibrary& library, const SortChoices& choices);

}  // namespace tessellon
