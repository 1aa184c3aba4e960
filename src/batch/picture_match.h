// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the picture file that belongs to a game by the game's file name,
// as box-art folders name their pictures.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessellon {

// The loose key under which names are compared when the names themselves
// differ: ASCII letters in lower case, bracketed tags such as "(USA, Europe)"
// or "[!]" left out, apostrophes dropped, every other ASCII punctuation
// (which includes the "_" that stands for characters a file name cannot
// hold) read as a space, runs of spaces made one, no space at either end.
// Bytes from 0x80 up are kept as they are.
std::string PictureMatchKey(std::string_view name);

// A game name that more than one picture answered.
struct AmbiguousPicture {
  std::string name;                 // the game's file name, without extension
  std::string chosen;               // the picture entry taken
  std::vector<std::string> others;  // the pictures that matched as well, in name order
};

struct PictureMatches {
  // For each name, the picture entry it gets, or nothing.
  std::vector<std::optional<std::string>> pictures;
  std::vector<std::string> unused;  // picture entries no name took, in folder order
  std::vector<AmbiguousPicture> ambiguous;
};

// Matches each name against the picture files among `folderEntries` (a
// folder listing; other entries are ignored). First the same name without
// regard to ASCII letter case, the extension left aside; failing that, the
// same PictureMatchKey. When several pictures match at the same step, the
// one whose name is byte for byte the same wins, otherwise the first in
// folder order, and the choice is recorded. A name with an empty key gets
// no loose match. One picture may serve several names.
PictureMatches MatchPictures(std::span<const std::string> names,
                             std::span<const std::string> folderEntries);

}  // namespace tessellon
