// SPDX-License-Identifier: GPL-3.0-or-later
// Finding games in a long list: a search that matches loosely as one types,
// filters for games without picture, without ROM or sharing a name, and the
// jump to the next game that starts with a typed letter. Every front end
// shows what these give; none decides it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "container/game.h"

namespace tessellon {

// The text a search compares: transliterated, so letter case and accents of
// any script fall away, and every punctuation a space.
std::string SearchText(std::string_view utf8);

// Whether each word of `search` (UTF-8) is found in the name, loosely:
// "lion king" finds "Lion King, The", "pokemon" finds "Pokémon". An empty
// search finds every name.
bool NameMatchesSearch(std::string_view storedName, std::string_view search);

// A picture that shows nothing: every pixel the one colour, black or white
// as near as the stored colours come (a new game's blank picture among them).
bool IsBlankPicture(ConstPictureBytes block);

struct ListFilter {
  std::string search;      // UTF-8; empty: no search
  bool noPicture = false;  // only games whose picture IsBlankPicture
  bool noRom = false;      // only games no ROM file of `romEntries` starts
  bool sameName = false;   // only games whose name another game has, loosely

  bool Any() const { return !search.empty() || noPicture || noRom || sameName; }
};

// The rows of `library` that pass every part of `filter`, ascending.
// `romEntries` is the ROM folder's listing, for noRom: a game has a ROM when
// a ".bin" or ".gen" file (extension in any case) carries its name exactly,
// as the console looks it up.
std::vector<std::uint32_t> FilterGames(const GameLibrary& library, const ListFilter& filter,
                                       std::span<const std::string> romEntries = {});

// The first row after `from` (wrapping round, `from` itself last) among
// `rows` whose name starts with `letter` (UTF-8, one character, matched as
// the search matches), or -1. `rows` are the rows shown, ascending.
int NextGameStartingWith(const GameLibrary& library, std::span<const std::uint32_t> rows, int from,
                         std::string_view letter);

}  // namespace tessellon
