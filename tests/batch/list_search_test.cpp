// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/list_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/duplicates.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "picture/codec.h"
#include "support/sample_library.h"

namespace tessellon {
namespace {

using Rows = std::vector<std::uint32_t>;

// Row i of the list carries names[i], so the row numbers expected in the tests are simply
// positions in the argument. The sample library is made with as many games as there are names, and
// only the names are overwritten; the sample pictures stay.
GameLibrary ListOf(const std::vector<std::string>& names) {
  GameLibrary library = testing::SampleLibrary(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) NameToEntry(names[i], library.Games[i].Entry());
  return library;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failed one ends
// only this helper, and the calling test runs on. The palette has to be checked before it is
// dereferenced for encoding.
void PaintWhole(Game& game, TColor colour) {
  const Bitmap picture(kPictureWidth, kPictureHeight, colour);
  const std::optional<PaletteTable> palette = BuildPalette(picture);
  ASSERT_TRUE(palette);
  ASSERT_TRUE(EncodePicture(picture, *palette, game.Picture()).Ok());
}

TEST(ListSearch, FindsNamesLooselyAsOneTypes) {
  const GameLibrary library =
      ListOf({"Lion King, The", "Sonic the Hedgehog 2", "Pokemon Red", "Sonic's Ride", "Columns"});
  // Word order and letter case do not matter, and part of a word is enough: "son" finds rows 1 and
  // 3. All words must be found, so "sonic 2" leaves out row 3. "sonics" finds "Sonic's Ride"
  // because the apostrophe drops out. A search of blanks only filters nothing, like an empty one.
  const std::vector<std::pair<std::string, Rows>> searches = {
      {"", {0, 1, 2, 3, 4}},
      {"lion king", {0}},
      {"KING LION", {0}},
      {"son", {1, 3}},
      {"sonic 2", {1}},
      {"pok\xc3\xa9mon", {2}},                           // typed with its accent
      {"\xd0\xa1\xd0\xbe\xd0\xbd\xd0\xb8\xd1\x81", {}},  // Cyrillic "Сонис" reads "sonis"
      {"sonics", {3}},
      {"   ", {0, 1, 2, 3, 4}},
      {"zzz", {}},
  };
  for (const auto& [search, rows] : searches) {
    ListFilter filter;
    filter.search = search;
    EXPECT_EQ(FilterGames(library, filter), rows) << search;
  }
}

TEST(ListSearch, FiltersForGamesWithoutPictureWithoutRomOrSharingAName) {
  GameLibrary library = ListOf({"Sonic", "Tails", "sonic (USA)", "Knuckles", "Amy"});
  BlankPictureBlock(library.Games[1].NewPicture());  // a new game's black picture
  // An all-white picture counts as no picture too, so rows 1 and 3 are expected below.
  PaintWhole(library.Games[3], MakeColor(255, 255, 255));
  PaintWhole(library.Games[4], MakeColor(0, 0, 200));  // one colour, but a colour: a picture
  // The console looks a ROM up by the name as stored: TAILS.BIN is not Tails's.
  const std::vector<std::string> roms = {"Sonic.bin", "TAILS.BIN", "Amy.gen", "Amy.txt",
                                         "Knuckles.bin.bak"};
  struct Case {
    const char* what;
    ListFilter filter;
    Rows rows;
  };
  // The flags after the search text stand for no picture, no ROM and shared name. Only rows 0 and
  // 4 have a ROM under their exact name, which leaves 1, 2 and 3. The last case intersects the
  // filters: shared names give 0 and 2, a missing ROM keeps 2, and "s" occurs in its name.
  const std::vector<Case> cases = {
      {"no picture: black or white", {"", true, false, false}, {1, 3}},
      {"no ROM: the exact name with .bin or .gen", {"", false, true, false}, {1, 2, 3}},
      {"the same name loosely", {"", false, false, true}, {0, 2}},
      {"filters and search together", {"s", false, true, true}, {2}},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterGames(library, c.filter, roms), c.rows) << c.what;
}

TEST(ListSearch, ALetterJumpsToTheNextGameStartingWithIt) {
  const GameLibrary library = ListOf({"Aladdin", "Sonic", "Streets", "Columns", "Shinobi"});
  const Rows all = {0, 1, 2, 3, 4};
  // -1 means that no row is current, so the search begins at the top. Otherwise it begins after
  // the given row, which is why "S" from row 1 gives 2 and not 1 again.
  EXPECT_EQ(NextGameStartingWith(library, all, -1, "s"), 1);
  EXPECT_EQ(NextGameStartingWith(library, all, 1, "S"), 2);
  EXPECT_EQ(NextGameStartingWith(library, all, 4, "s"), 1) << "wraps round";
  EXPECT_EQ(NextGameStartingWith(library, all, 1, "\xd0\xa1"), 2) << "Cyrillic С reads S";
  EXPECT_EQ(NextGameStartingWith(library, all, 0, "z"), -1);
  const Rows shown = {0, 3, 4};  // a search shows only these
  // The result is the game's row in the library, 4, not its position in the shown rows, 2. Rows 1
  // and 2 also start with S but are hidden, so they are skipped.
  EXPECT_EQ(NextGameStartingWith(library, shown, 0, "s"), 4);
}

TEST(Duplicates, GroupsNamesAPersonReadsAsOneAndPicturesThatAreTheSame) {
  GameLibrary library = ListOf(
      {"Aladdin (USA)", "Sonic", "Aladdin (Europe)", "Tails", "Lion King, The", "The Lion King"});
  // Tails carries Sonic's picture; the two blank pictures of 4 and 5 are no match.
  std::copy(library.Games[1].Picture().begin(), library.Games[1].Picture().end(),
            library.Games[3].Picture().begin());
  BlankPictureBlock(library.Games[4].NewPicture());
  BlankPictureBlock(library.Games[5].NewPicture());
  const std::vector<DuplicateGroup> groups = FindDuplicates(library);
  // Groups for names come before groups for pictures, each ordered by row. Rows 4 and 5 match by
  // name only: "Lion King, The" and "The Lion King" read alike, while their equal blank pictures
  // form no fourth group.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].why, DuplicateGroup::SameName);
  EXPECT_EQ(groups[0].games, (Rows{0, 2}));
  EXPECT_EQ(groups[1].why, DuplicateGroup::SameName);
  EXPECT_EQ(groups[1].games, (Rows{4, 5}));
  EXPECT_EQ(groups[2].why, DuplicateGroup::SamePicture);
  EXPECT_EQ(groups[2].games, (Rows{1, 3}));
}

}  // namespace
}  // namespace tessellon
