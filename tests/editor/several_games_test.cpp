// SPDX-License-Identifier: GPL-3.0-or-later
// Commands on several selected games: one step each, the selection following
// its games, and undo bringing back the order, the games and the selection.
#include <functional>

#include "document_fixture.h"

namespace tessellon::testing {
namespace {

using editor::Outcome;

using Command = Outcome (*)(editor::EditorDocument&);

// These plain functions give every command, with or without an argument, the one pointer type that
// the case table can store.
Outcome Up(editor::EditorDocument& d) { return d.MoveUp(); }
Outcome Down(editor::EditorDocument& d) { return d.MoveDown(); }
Outcome Top(editor::EditorDocument& d) { return d.MoveTop(); }
Outcome Bottom(editor::EditorDocument& d) { return d.MoveBottom(); }
Outcome Remove(editor::EditorDocument& d) { return d.Delete(); }
// A drag that drops the selected games before C, or at the end.
Outcome DropBeforeC(editor::EditorDocument& d) { return d.MoveSelectedBefore(2); }
// Row 99 lies past the six games used here, and the DropAtTheEnd case expects that to mean "after
// the last one": B and C land at rows 4 and 5.
Outcome DropAtEnd(editor::EditorDocument& d) { return d.MoveSelectedBefore(99); }

TEST_F(DocumentTest, CommandsOnSeveralGamesAreOneStepEach) {
  struct Case {
    const char* name;
    Command run;
    int current;
    std::vector<int> rows;
    // Because an empty list marks a refused command, a case that removes every game cannot be
    // written in this table.
    Names after;  // empty: the command does nothing
    std::vector<int> rowsAfter;
    int currentAfter;
  };
  // Rows count from 0. In UpScattered, C and E (rows 2 and 4) each pass the game above them, so
  // the selection becomes 1 and 3 and the current game E goes from 4 to 3. After a delete the
  // current row is the first deleted one, held to the last game left: deleting 1, 3 and 4 gives 1,
  // deleting 4 and 5 gives 3.
  const Case cases[] = {
      {"UpScattered", Up, 4, {2, 4}, {"A", "C", "B", "E", "D", "F"}, {1, 3}, 3},
      {"UpBlockAtTopStays", Up, 0, {0, 1}, {}, {0, 1}, 0},
      {"UpBlockAtTopStaysOthersMove",
       Up,
       1,
       {0, 1, 4},
       {"A", "B", "C", "E", "D", "F"},
       {0, 1, 3},
       1},
      {"DownScattered", Down, 1, {1, 3}, {"A", "C", "B", "E", "D", "F"}, {2, 4}, 2},
      {"DownBlockAtBottomStays", Down, 5, {4, 5}, {}, {4, 5}, 5},
      {"TopGathersInOrder", Top, 4, {2, 4, 5}, {"C", "E", "F", "A", "B", "D"}, {0, 1, 2}, 1},
      {"BottomGathersInOrder", Bottom, 0, {0, 3}, {"B", "C", "E", "F", "A", "D"}, {4, 5}, 4},
      {"TopOfBlockAlreadyThere", Top, 0, {0, 1}, {}, {0, 1}, 0},
      {"DeleteScattered", Remove, 3, {1, 3, 4}, {"A", "C", "F"}, {1}, 1},
      {"DeleteTail", Remove, 5, {4, 5}, {"A", "B", "C", "D"}, {3}, 3},
      {"DropGathersBeforeTheTarget", DropBeforeC, 4, {0, 4, 5}, {"B", "A", "E", "F", "C", "D"},
       {1, 2, 3}, 2},
      {"DropAtTheEnd", DropAtEnd, 1, {1, 2}, {"A", "D", "E", "F", "B", "C"}, {4, 5}, 4},
      {"DropWhereTheyStand", DropBeforeC, 0, {0, 1}, {}, {0, 1}, 0},
  };
  const Names start{"A", "B", "C", "D", "E", "F"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty history to start from; the step redone at the end of the previous
    // case would otherwise make CanUndo true.
    OpenNames(start);
    doc.SelectRows(c.current, c.rows);
    const Outcome outcome = c.run(doc);
    EXPECT_EQ(outcome.Ok(), !c.after.empty());
    EXPECT_EQ(NamesNow(), c.after.empty() ? start : c.after);
    EXPECT_EQ(doc.Selected().rows, c.rowsAfter);
    EXPECT_EQ(doc.Current(), c.currentAfter);
    if (c.after.empty()) {
      EXPECT_FALSE(doc.CanUndo());
      continue;
    }
    ASSERT_TRUE(doc.Undo().Ok());
    EXPECT_EQ(NamesNow(), start);
    EXPECT_EQ(doc.Selected().rows, c.rows);
    EXPECT_EQ(doc.Current(), c.current);
    // One undo must use up the whole history, which is what shows that moving or deleting several
    // games was a single step.
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_TRUE(doc.Redo().Ok());
    EXPECT_EQ(NamesNow(), c.after);
    EXPECT_EQ(doc.Selected().rows, c.rowsAfter);
  }
}

TEST_F(DocumentTest, DeletingSeveralGamesKeepsTheirPicturesForUndo) {
  OpenNames({"A", "B", "C", "D"});
  const Bitmap second = doc.TakePicture(1);
  const Bitmap fourth = doc.TakePicture(3);
  // The rows are given out of order, and each picture must still return to its own row.
  doc.SelectRows(1, {3, 1});
  ASSERT_TRUE(doc.Delete().Ok());
  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_EQ(NamesNow(), (Names{"A", "B", "C", "D"}));
  EXPECT_TRUE(doc.TakePicture(1) == second);
  EXPECT_TRUE(doc.TakePicture(3) == fourth);
}

// Commands that act on the current game alone, with several rows selected:
// undo brings back the rows the user had selected.
TEST_F(DocumentTest, UndoOfAOneGameCommandRestoresTheSelectedRows) {
  const std::vector<std::function<Outcome()>> commands = {
      [&] { return doc.Rename("X"); },   [&] { return doc.Add("New"); },
      [&] { return doc.Insert("New"); }, [&] { return doc.Sort(); },
      [&] { return doc.DeleteAll(); },
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE("command " + std::to_string(i));
    // The names start in descending order so that Sort has a change to make and to undo.
    OpenNames({"d", "c", "b", "a"});
    doc.SelectRows(2, {0, 2, 3});
    ASSERT_TRUE(commands[i]().Ok());
    ASSERT_TRUE(doc.Undo().Ok());
    EXPECT_EQ(doc.Current(), 2);
    EXPECT_EQ(doc.Selected().rows, (std::vector<int>{0, 2, 3}));
  }
}

TEST_F(DocumentTest, SelectingRowsDropsRowsOutOfRange) {
  OpenNames({"A", "B", "C"});
  // Of three games only rows 0 to 2 exist, so 7, -1 and 9 are dropped, the repeated 2 counts once
  // and the rest come back sorted. The current row 7 becomes 0 rather than the nearest valid row,
  // 2.
  doc.SelectRows(7, {2, -1, 9, 0, 2});
  EXPECT_EQ(doc.Selected().rows, (std::vector<int>{0, 2}));
  EXPECT_EQ(doc.Current(), 0);
}

}  // namespace
}  // namespace tessellon::testing
