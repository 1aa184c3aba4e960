// SPDX-License-Identifier: GPL-3.0-or-later
// Tidying game names the way ROM and box-art sets leave them: "Lion King,
// The (Europe) (Rev A) [!]" becomes "The Lion King". Each rule can be
// switched off on its own; a plan shows every change before it is made and
// never lets two games end with one name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "container/game.h"

namespace tessellon {

struct TidyRules {
  bool regionTags = true;      // "(Europe)", "(USA, Europe)", "(U)" dropped
  bool versionTags = true;     // "(Rev A)", "(v1.1)", "(Beta)", "(Proto)" dropped
  bool languageTags = true;    // "(En,Fr,De)", "(M3)" dropped
  bool dumpTags = true;        // "[!]", "[b1]", "[h]" dropped
  bool articleFirst = true;    // "Lion King, The" -> "The Lion King"
  bool ampersandAsAnd = true;  // "Sonic & Knuckles" -> "Sonic and Knuckles"
  bool collapseSpaces = true;  // runs of spaces made one, none at either end

  bool operator==(const TidyRules&) const = default;
};

// `text` (UTF-8) tidied by `rules`. Tags of kinds not switched on, and
// bracketed words that are no tag ("(Hack)"), stay.
std::string TidyNameText(std::string_view text, const TidyRules& rules);

// The 8-bit stored name tidied, filtered and cut as every stored name is.
std::string TidyStoredName(std::string_view stored, const TidyRules& rules);

struct TidyChange {
  std::uint32_t game = 0;
  std::string before;  // the 8-bit names
  std::string after;
};

// Games left as they are because tidying would give them one name, with
// letter case aside as a FAT card sees file names: those that would change
// and those already carrying the name.
struct TidyClash {
  std::string name;  // the name they would share (8-bit)
  std::vector<std::uint32_t> games;
};

struct TidyPlan {
  std::vector<TidyChange> changes;  // by game, ascending
  std::vector<TidyClash> clashes;
};

TidyPlan PlanTidyNames(const GameLibrary& library, const TidyRules& rules);

}  // namespace tessellon
