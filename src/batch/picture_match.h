// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the picture file that belongs to a game by the game's names, as
// box-art folders name their pictures: "Lion King, The (Europe).png" for the
// game "The Lion King", "Aladdin (USA).png" beside "Aladdin (Europe).png".
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessellon {

// The loose key under which names are compared when the names themselves
// differ. The name is read as text (UTF-8, else Windows-1251) and
// transliterated, so accents and letter case of any script fall away;
// bracketed tags such as "(USA, Europe)" or "[!]" are left out, and so are
// apostrophes; "&", "+" and the word "and" count as nothing, as does an
// article that leads the name or stands last after a comma ("Lion King,
// The"); every other punctuation (which includes the "_" that stands for
// characters a file name cannot hold) reads as a space, runs of spaces are
// made one, with none at either end.
std::string PictureMatchKey(std::string_view name);

// PictureMatchKey with Roman numerals of two letters or more written as
// numbers ("Street Fighter II" and "Street Fighter 2" meet). Single letters
// are left alone: "Mega Man X" is not "Mega Man 10".
std::string NumeralMatchKey(std::string_view name);

// The regions a picture's tags name, in their full English names: "(USA,
// Europe)" gives USA and Europe, the short codes of older sets "(U)", "(E)",
// "(J)", "(JUE)", "(W)" the same regions.
std::vector<std::string> PictureRegions(std::string_view name);

// The region order used where the user set none: the region of the
// interface language first ("ru": Russia), then World, USA, Europe, Japan.
std::vector<std::string> DefaultRegionOrder(std::string_view language);

// `order` with every other region a tag can name after it, for a user to
// arrange: its own regions first as they stand (letter case and repeats
// aside, unknown names dropped), then the rest in KnownRegions' order.
std::vector<std::string> EveryRegionInOrder(std::span<const std::string> order);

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
  // For each name without a picture, the closest picture entries, closest
  // first (at most PictureMatchOptions::suggestions); empty for the others.
  std::vector<std::vector<std::string>> closest;
};

// What a game is known by while its picture is looked for: the ROM file's
// own name (without extension) and the name the game gets. Either may find
// the picture; `game` may be empty.
struct MatchName {
  std::string file;
  std::string game;
};

struct PictureMatchOptions {
  // Most wanted first, as PictureRegions names them; the comparison ignores
  // letter case. Regions not in the list come after those in it.
  std::vector<std::string> regionOrder = DefaultRegionOrder("");
  // How many close names to propose for a game that found no picture.
  std::size_t suggestions = 0;
};

// Matches each name against the picture files among `folderEntries` (a
// folder listing; other entries are ignored), in steps, the first step that
// finds a picture deciding: the same name without regard to ASCII letter
// case (the file's name, then the game's), the extension left aside; the
// same PictureMatchKey; the same NumeralMatchKey. When several pictures
// match at one step, the one whose name is byte for byte the same wins,
// then the one whose region comes first in options.regionOrder, then the
// one with fewer other tags ("(Beta)", "[b1]"; "[!]", a verified dump, is
// none), then the first in folder order, and the choice is recorded. A
// name with an empty key gets no loose match. One picture may serve several
// names.
PictureMatches MatchPictures(std::span<const MatchName> names,
                             std::span<const std::string> folderEntries,
                             const PictureMatchOptions& options = {});
// The same for names that are file names only.
PictureMatches MatchPictures(std::span<const std::string> names,
                             std::span<const std::string> folderEntries,
                             const PictureMatchOptions& options = {});

}  // namespace tessellon
