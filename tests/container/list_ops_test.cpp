// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/list_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "container/codepage.h"
#include "container/names.h"

namespace tessellon {
namespace {

// Checks the list operations in memory, without any file. LibraryOf builds a list through AddGame,
// an operation changes it, and Names turns the entries back into UTF-8 text to compare. Sorting
// takes two steps: SortOrder gives the old indexes in their new order, and ApplyOrder moves the
// records and tells whether anything changed.
GameLibrary LibraryOf(const std::vector<std::string>& names) {
  GameLibrary library;
  for (const auto& name : names) AddGame(library, name);
  return library;
}

std::vector<std::string> Names(const GameLibrary& library) {
  std::vector<std::string> names;
  for (const Game& game : library.Games) names.push_back(Utf16ToUtf8(EntryToName(game.Entry())));
  return names;
}

using Names_ = std::vector<std::string>;

// The name order as the document's Sort puts it: the permutation, then the moves.
bool SortByName(GameLibrary& library) { return ApplyOrder(library, SortOrder(library)); }

TEST(ListOps, AddedGameHasFilteredNameAndBlankPicture) {
  GameLibrary library;
  library.Modified = true;
  AddGame(library, "Tank Battle 2.");
  ASSERT_EQ(library.Count(), 1u);
  EXPECT_EQ(Names(library), Names_{"Tank Battle 2"});
  const auto picture = library.Games[0].Picture();
  EXPECT_EQ(std::string(picture.begin() + 4, picture.begin() + 8), "0101");
  // Only the four characters "0101" are not zero, which leaves 16380 zeros. The checksum word in
  // front is among them, as it is filled in when the list is written.
  EXPECT_EQ(std::count(picture.begin(), picture.end(), 0), 16384 - 4);
  EXPECT_EQ(library.Games[0].Entry()[60], 0x68);
  EXPECT_EQ(library.Games[0].Entry()[61], 0x28);
  EXPECT_TRUE(library.Modified);
}

TEST(ListOps, InsertAtFrontMiddleAndPastTheEnd) {
  struct Case {
    std::uint32_t index;
    Names_ expected;
  };
  // Index 2 equals the count and kNoIndex lies beyond it; both append.
  for (const Case& c : {Case{0, {"N", "A", "B"}}, Case{1, {"A", "N", "B"}},
                        Case{2, {"A", "B", "N"}}, Case{kNoIndex, {"A", "B", "N"}}}) {
    GameLibrary library = LibraryOf({"A", "B"});
    InsertGame(library, c.index, "N");
    EXPECT_EQ(Names(library), c.expected) << c.index;
  }
}

TEST(ListOps, DeleteOutOfRangeDoesNothing) {
  GameLibrary library = LibraryOf({"A", "B", "C"});
  DeleteGame(library, 3);
  DeleteGame(library, kNoIndex);
  EXPECT_EQ(Names(library), (Names_{"A", "B", "C"}));
  DeleteGame(library, 1);
  EXPECT_EQ(Names(library), (Names_{"A", "C"}));
}

TEST(ListOps, MoveIsAMoveNotAnExchange) {
  struct Case {
    std::uint32_t from, to;
    Names_ expected;
  };
  // `to` is the place the game has afterwards, so 1 to 2 gives A C B D. A target past the end
  // means the last place, as in 1 to 9, and a source past the end changes nothing. An exchange of
  // 3 and 0 would give D B C A.
  const Case cases[] = {
      {3, 0, {"D", "A", "B", "C"}}, {2, 0, {"C", "A", "B", "D"}}, {0, 3, {"B", "C", "D", "A"}},
      {1, 9, {"A", "C", "D", "B"}}, {5, 0, {"A", "B", "C", "D"}}, {2, 2, {"A", "B", "C", "D"}},
      {1, 2, {"A", "C", "B", "D"}},
  };
  for (const Case& c : cases) {
    GameLibrary library = LibraryOf({"A", "B", "C", "D"});
    MoveGame(library, c.from, c.to);
    EXPECT_EQ(Names(library), c.expected) << c.from << "->" << c.to;
  }
}

TEST(ListOps, SortIgnoresCaseOfLatinLettersOnly) {
  GameLibrary library = LibraryOf({"beta", "Alpha", "_x", "alpha2", "Zed", "{z", "9"});
  EXPECT_TRUE(SortByName(library));
  // The key folds to lower case, so '_' (0x5F) comes before 'a' (0x61). Folding to upper case
  // would put it after 'Z' (0x5A).
  EXPECT_EQ(Names(library), (Names_{"9", "_x", "Alpha", "alpha2", "beta", "Zed", "{z"}));
  EXPECT_FALSE(SortByName(library)) << "a sorted list is left as it is";
}

TEST(ListOps, ChosenSortOrdersAreStable) {
  // "Game 9", "game 09" and "Game 9" compare equal by value, "The" alone
  // keeps its article: names that compare equal keep the order they had.
  const Names_ names = {"Game 10",  "The Lion King", "Game 9", "game 09", "A Boy",   "Lion",
                        "An Apple", "Game 9",        "The",    "Zoo 2b",  "Zoo 10a", "Aladdin"};
  // Natural order compares runs of digits by value, so 9 precedes 10 and "Zoo 2b" precedes "Zoo
  // 10a". Ignoring articles files "An Apple" under Apple, between Aladdin and "A Boy".
  const struct {
    SortChoices choices;
    Names_ sorted;
  } cases[] = {
      {{},
       {"A Boy", "Aladdin", "An Apple", "game 09", "Game 10", "Game 9", "Game 9", "Lion", "The",
        "The Lion King", "Zoo 10a", "Zoo 2b"}},
      {{.natural = true},
       {"A Boy", "Aladdin", "An Apple", "Game 9", "game 09", "Game 9", "Game 10", "Lion", "The",
        "The Lion King", "Zoo 2b", "Zoo 10a"}},
      {{.ignoreArticles = true},
       {"Aladdin", "An Apple", "A Boy", "game 09", "Game 10", "Game 9", "Game 9", "Lion",
        "The Lion King", "The", "Zoo 10a", "Zoo 2b"}},
      {{.natural = true, .ignoreArticles = true},
       {"Aladdin", "An Apple", "A Boy", "Game 9", "game 09", "Game 9", "Game 10", "Lion",
        "The Lion King", "The", "Zoo 2b", "Zoo 10a"}},
  };
  for (const auto& c : cases) {
    GameLibrary library = LibraryOf(names);
    const std::vector<std::uint32_t> order = SortOrder(library, c.choices);
    ApplyOrder(library, order);
    EXPECT_EQ(Names(library), c.sorted) << c.choices.natural << c.choices.ignoreArticles;
    // Equal keys keep their order: the two "Game 9" and "game 09" stand as they came.
    std::vector<std::uint32_t> nines;
    // The two "Game 9" look alike in the sorted names, so stability can be seen only in the old
    // indexes 2, 3 and 7.
    for (std::uint32_t i : order) {
      if (i == 2 || i == 3 || i == 7) nines.push_back(i);
    }
    // Compared as text, "game 09" goes before "Game 9", so the order 2, 3, 7 holds for natural
    // sorting only.
    if (c.choices.natural) {
      EXPECT_EQ(nines, (std::vector<std::uint32_t>{2, 3, 7}));
    }
  }
  EXPECT_EQ(SortOrder(LibraryOf(names), {}), SortOrder(LibraryOf(names))) << "the default order";
}

TEST(ListOps, SortMovesWholeRecords) {
  GameLibrary library = LibraryOf({"b", "c", "a"});
  // Each picture is marked with its old index. Sorting b, c, a must then give the marks 2, 0, 1,
  // which shows that pictures travel with their names.
  for (std::size_t i = 0; i < 3; ++i)
    library.Games[i].Picture()[100] = static_cast<std::uint8_t>(i);
  SortByName(library);
  EXPECT_EQ(Names(library), (Names_{"a", "b", "c"}));
  EXPECT_EQ(library.Games[0].Picture()[100], 2);
  EXPECT_EQ(library.Games[1].Picture()[100], 0);
  EXPECT_EQ(library.Games[2].Picture()[100], 1);
}

TEST(ListOps, CompareUsesCodeValuesBeyondAscii) {
  GameLibrary library = LibraryOf({"a", "b"});
  // Cyrillic letters stay as they are and sort after every ASCII character.
  library.Games[1].Entry()[4] = 0xC0;  // А
  EXPECT_EQ(SortOrder(library), (std::vector<std::uint32_t>{0, 1}));
  // With the records exchanged the Cyrillic name stands first, so a correct order has to be 1, 0
  // and cannot merely be the order in the list.
  std::swap(library.Games[0], library.Games[1]);
  EXPECT_EQ(SortOrder(library), (std::vector<std::uint32_t>{1, 0}));
  // Only A-Z are folded: the Cyrillic capital stays as it is.
  EXPECT_EQ(NameSortKey(u"\u0410B"), u"\u0410b");
}

TEST(ListOps, ClearKeepsPathAndModified) {
  GameLibrary library = LibraryOf({"A"});
  library.FilePath = "/x/MDB.DAT";
  library.Modified = true;
  ClearLibrary(library);
  EXPECT_EQ(library.Count(), 0u);
  EXPECT_EQ(library.FilePath, "/x/MDB.DAT");
  EXPECT_TRUE(library.Modified);
}

}  // namespace
}  // namespace tessellon
